#pragma once
// A rectangle shape: an outline of PenWidth pixels in PenColor drawn inside
// the control's bounds, and a fill only when one is set (frame cursors have
// none; the white panel and the logo's background are filled).
#include <QColor>
#include <QWidget>

class TShape : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int Tag READ Tag WRITE SetTag)
  Q_PROPERTY(int PenWidth READ PenWidth WRITE SetPenWidth)
 public:
  explicit TShape(QWidget* parent = nullptr);

  // Read and written through the meta-object as well: property("Tag").
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }

  // 0 still draws a one-pixel outline, as the toolkit's pens do.
  int PenWidth() const { return penWidth_; }
  void SetPenWidth(int w);
  QColor PenColor() const { return penColor_; }
  void SetPenColor(const QColor& c);

  // No fill by default.
  bool Filled() const { return filled_; }
  QColor BrushColor() const { return brushColor_; }
  // Sets the fill colour and turns the fill on.
  void SetBrushColor(const QColor& c);

  void SetBounds(int left, int top, int width, int height) { setGeometry(left, top, width, height); }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  int tag_ = 0;
  int penWidth_ = 1;
  QColor penColor_{Qt::black};
  bool filled_ = false;
  QColor brushColor_{Qt::white};
};
