/*
 * Paints the rectangle shape: the setters repaint only on a real change, except the brush one,
 * which also turns the fill on; paintEvent fills first, then draws the outline as four bands.
 */
#include "controls/shape.h"

#include <QPainter>
#include <QPen>

TShape::TShape(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_NoSystemBackground); }

void TShape::SetPenWidth(int w) {
  w = w < 0 ? 0 : w;
  if (w == penWidth_) return;
  penWidth_ = w;
  update();
}

void TShape::SetPenColor(const QColor& c) {
  if (c == penColor_) return;
  penColor_ = c;
  update();
}

void TShape::SetBrushColor(const QColor& c) {
  brushColor_ = c;
  filled_ = true;
  update();
}

void TShape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int w = penWidth_ < 1 ? 1 : penWidth_;
  if (filled_) p.fillRect(rect(), brushColor_);
  // The outline lies wholly inside the bounds, w pixels wide on each side.
  const int W = width(), H = height();
  if (W <= 0 || H <= 0) return;
  // Pen width 5 on a 10x3 control gives t = 3, so the bands then cover the control whole.
  const int t = std::min({w, W, H});
  p.fillRect(0, 0, W, t, penColor_);
  p.fillRect(0, H - t, W, t, penColor_);
  p.fillRect(0, 0, t, H, penColor_);
  p.fillRect(W - t, 0, t, H, penColor_);
}
