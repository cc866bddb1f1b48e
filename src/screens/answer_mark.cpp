/*
 * Draws a tick or a cross on a transparent square. The square is sized and placed beside a label
 * on the same parent and raised above its siblings. It takes no mouse input.
 */
#include "screens/answer_mark.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "controls/label.h"

TAnswerMark::TAnswerMark(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
}

void TAnswerMark::ShowBeside(const TLabel* label, bool right, int size) {
  right_ = right;
  const int gap = std::max(2, size / 3);
  // Centres the mark on the label's first line, treating a label taller than two marks as 2 * size
  // high. Example: size 18 and height 50 give label y + (36 - 18) / 2, which is y + 9.
  const int y = label->y() + std::max(0, (std::min(label->height(), size * 2) - size) / 2);
  int x = label->x() + label->width() + gap;
  const QWidget* screen = parentWidget();
  // Moves the mark to the label's left when its right edge would pass the parent's width.
  if (screen && x + size > screen->width()) x = label->x() - gap - size;
  setGeometry(x, y, size, size);
  raise();
  show();
  update();
}

void TAnswerMark::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = width();
  // The stroke is a sixth of the side but at least 2 px, so a 30 px mark gets 5.
  QPen pen(right_ ? RightMarkColour() : WrongMarkColour(), std::max<qreal>(2.0, s / 6.0));
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  QPainterPath path;
  if (right_) {
    path.moveTo(s * 0.15, s * 0.55);
    path.lineTo(s * 0.40, s * 0.80);
    path.lineTo(s * 0.85, s * 0.22);
  } else {
    path.moveTo(s * 0.2, s * 0.2);
    path.lineTo(s * 0.8, s * 0.8);
    path.moveTo(s * 0.8, s * 0.2);
    path.lineTo(s * 0.2, s * 0.8);
  }
  p.drawPath(path);
}
