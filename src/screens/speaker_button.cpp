/*
 * A self-painted round button. A left press arms it and repaints it with the darker disc, and a
 * left release inside its rectangle emits Clicked. The constructor leaves it hidden. paintEvent
 * sizes every shape from the smaller side, so the disc and glyph stay round in any rectangle.
 */
#include "screens/speaker_button.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {
QColor GlyphColour() { return QColor(0, 51, 128); }
QColor DiscColour() { return QColor(255, 255, 255, 230); }
}  // namespace

TSpeakerButton::TSpeakerButton(QWidget* parent) : QWidget(parent) {
  setCursor(Qt::PointingHandCursor);
  setToolTip(QStringLiteral("Прочитать вопрос ещё раз"));
  hide();
}

void TSpeakerButton::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  pressed_ = true;
  update();
}

void TSpeakerButton::mouseReleaseEvent(QMouseEvent* e) {
  // A release with no press before it does nothing. A release outside the button disarms it
  // without emitting.
  if (e->button() != Qt::LeftButton || !pressed_) return;
  pressed_ = false;
  update();
  if (rect().contains(e->position().toPoint())) emit Clicked();
}

void TSpeakerButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = std::min(width(), height());
  // Example: s 36 gives max(1.5, 2) = 2. The disc is inset by the pen width so its outline is not
  // clipped.
  const qreal edge = std::max<qreal>(1.5, s / 18.0);
  p.setPen(QPen(GlyphColour(), edge));
  p.setBrush(pressed_ ? QColor(200, 215, 240) : DiscColour());
  p.drawEllipse(QRectF(edge, edge, s - 2 * edge, s - 2 * edge));

  // The speaker: a box and its cone, then two sound waves.
  QPainterPath cone;
  cone.moveTo(s * 0.22, s * 0.40);
  cone.lineTo(s * 0.34, s * 0.40);
  cone.lineTo(s * 0.50, s * 0.26);
  cone.lineTo(s * 0.50, s * 0.74);
  cone.lineTo(s * 0.34, s * 0.60);
  cone.lineTo(s * 0.22, s * 0.60);
  cone.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(GlyphColour());
  p.drawPath(cone);
  QPen wave(GlyphColour(), std::max<qreal>(1.5, s / 16.0));
  wave.setCapStyle(Qt::RoundCap);
  p.setPen(wave);
  p.setBrush(Qt::NoBrush);
  for (qreal r : {0.12, 0.22}) {
    const QRectF arc(s * 0.5 - s * r, s * 0.5 - s * r, 2 * s * r, 2 * s * r);
    // Qt measures angles in sixteenths of a degree, so this is −45° to +45°. Each arc is shifted
    // right by 6% of s so it opens away from the cone.
    p.drawArc(arc.translated(s * 0.06, 0), -45 * 16, 90 * 16);
  }
}
