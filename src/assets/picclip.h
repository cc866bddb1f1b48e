#pragma once
// A picture clip: one picture seen as a grid of Cols x Rows cells (clock
// digits, arrow frames). A cell is handed out as a bitmap copy of its
// region; with Masked, the pixels of MaskColor become transparent.
#include <QColor>
#include <QObject>

#include "assets/picture.h"

class TPicClip : public QObject {
  Q_OBJECT
  Q_PROPERTY(int Cols READ Cols WRITE SetCols)
  Q_PROPERTY(int Rows READ Rows WRITE SetRows)
  Q_PROPERTY(bool Masked READ Masked WRITE SetMasked)
 public:
  explicit TPicClip(QObject* parent = nullptr);

  int Cols() const { return cols_; }
  void SetCols(int v) { cols_ = v < 1 ? 1 : v; }
  int Rows() const { return rows_; }
  void SetRows(int v) { rows_ = v < 1 ? 1 : v; }

  // Load with LoadPictureFile(Picture(), ...). Every change of the picture
  // takes the mask colour anew: a bitmap's bottom-left pixel, else olive.
  TPicture& Picture() { return picture_; }
  const TPicture& Picture() const { return picture_; }

  bool Masked() const { return masked_; }
  void SetMasked(bool v) { masked_ = v; }
  QColor MaskColor() const { return maskColor_; }

  // A cell's size in logical pixels (see TPicture::Width); a picture drawn
  // for a dense monitor is cut in its own pixels.
  int CellWidth() const;
  int CellHeight() const;
  int CellPixelWidth() const { return picture_.PixelWidth() / cols_; }
  int CellPixelHeight() const { return picture_.PixelHeight() / rows_; }
  int CellCount() const { return cols_ * rows_; }

  // The cell at column col and row row, both from 0 (index row * Cols +
  // col), as a bitmap picture. false (out untouched) for an index outside
  // the grid or an empty picture; the caller decides what that means.
  bool GetCell(int col, int row, TPicture& out) const;
  bool GetCellByIndex(int index, TPicture& out) const;

 private:
  int cols_ = 1;
  int rows_ = 1;
  bool masked_ = true;
  QColor maskColor_{128, 128, 0};
  TPicture picture_;
};
