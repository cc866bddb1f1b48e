#pragma once
// A sprite strip: one PNG image cut into a grid of equal cells, each kept as
// a ready picture so that a button's state change is one assignment.
#include <QObject>
#include <memory>
#include <vector>

#include "assets/picture.h"

class TPNGCells : public QObject {
  Q_OBJECT
  Q_PROPERTY(int Cols READ Cols WRITE SetCols)
  Q_PROPERTY(int Rows READ Rows WRITE SetRows)
 public:
  static constexpr int kMaxSide = 64;
  static constexpr int kMaxCells = 250;

  explicit TPNGCells(QObject* parent = nullptr);
  ~TPNGCells() override;

  // Writing a side clamps it to 1..64, then falls back to 1 when the grid
  // would exceed 250 cells. The cells are not cut again.
  int Cols() const { return cols_; }
  void SetCols(int v);
  int Rows() const { return rows_; }
  void SetRows(int v);
  // The stored value of a side written with v while the other side is other.
  static int ClampSide(int v, int other);

  // The whole strip image; screens load it directly with LoadPngFile.
  TPicture& PNG() { return png_; }
  const TPicture& PNG() const { return png_; }
  // Copies png into the strip image; nullptr is ignored.
  void SetPNG(const TPicture* png);

  // Cuts the strip image into Cols x Rows cells, numbered column by column.
  // Does nothing when the image is empty (earlier cells stay).
  void MakeCells();
  // row and column counted from 1; nullptr when there is no such cell.
  const TPicture* Cell(int row, int column) const;
  int CellCount() const { return static_cast<int>(cells_.size()); }

 private:
  int cols_ = 1;
  int rows_ = 4;
  TPicture png_;
  std::vector<std::unique_ptr<TPicture>> cells_;
};
