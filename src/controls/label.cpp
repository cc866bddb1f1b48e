/*
 * Turns font names and heights into Qt fonts, and implements a text label that can size itself to
 * its caption, draw an offset shadow and report presses and clicks. Setters that affect the text's
 * extent go through Changed, which reruns AdjustBounds before repainting; colour, transparency and
 * alignment setters only repaint. AdjustBounds measures with TextRect, which uses the same font
 * and vertical flags as paintEvent, and adds the shadow size to both sides so the offset copy
 * fits.
 */
#include "controls/label.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <climits>

QString ResolveFontFamily(const QString& name) {
  QString family = name.trimmed();
  // Strips one font-file extension; each listed one is four characters, hence chop(4), so
  // "arial.ttf" becomes "arial" and then matches ARIAL below.
  for (const char* ext : {".TTF", ".OTF", ".TTC"}) {
    if (family.endsWith(QLatin1String(ext), Qt::CaseInsensitive)) {
      family.chop(4);
      break;
    }
  }
  // Any casing returns exactly "Arial"; the static initialiser inserts the substitution once per
  // process.
  if (family.compare(QLatin1String("ARIAL"), Qt::CaseInsensitive) == 0) {
    // Fontconfig maps Arial to its metric twin; say so to Qt as well, in
    // case the platform's font database does not alias it.
    static const bool once = [] {
      QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
      return true;
    }();
    (void)once;
    return QStringLiteral("Arial");
  }
  // A blank or whitespace-only name falls back to Arial.
  return family.isEmpty() ? QStringLiteral("Arial") : family;
}

QFont FontForHeight(const QString& name, int height, bool bold) {
  QFont f(ResolveFontFamily(name));
  f.setBold(bold);
  if (height < 0) {
    f.setPixelSize(-height);
  } else if (height > 0) {
    // A positive height is the whole cell (ascent + descent): scale a
    // reference size to it.
    QFont ref = f;
    ref.setPixelSize(100);
    const int cell = QFontMetrics(ref).height();
    // Rounds to the nearest size: if the 100-pixel reference has a 115-pixel cell, height 23 gives
    // (2300 + 57) / 115 = 20 px. A zero cell falls back to height itself, and the result is at
    // least 1.
    f.setPixelSize(std::max(1, cell > 0 ? (height * 100 + cell / 2) / cell : height));
  } else {
    // Height 0 means the default of 11 pixels.
    f.setPixelSize(11);
  }
  return f;
}

TLabel::TLabel(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_NoSystemBackground);
  AdjustBounds();
}

void TLabel::SetCaption(const QString& s) {
  if (s == caption_) return;
  caption_ = s;
  Changed();
}
void TLabel::SetFontName(const QString& name) {
  fontName_ = name;
  Changed();
}
void TLabel::SetFontHeight(int h) {
  fontHeight_ = h;
  Changed();
}
void TLabel::SetBold(bool b) {
  bold_ = b;
  Changed();
}
void TLabel::SetFontColor(const QColor& c) {
  fontColor_ = c;
  update();
}
void TLabel::SetColor(const QColor& c) {
  color_ = c;
  update();
}
void TLabel::SetTransparent(bool v) {
  transparent_ = v;
  update();
}
void TLabel::SetAlignment(Qt::Alignment a) {
  // Only the horizontal bits are kept; TextFlags always adds AlignTop.
  align_ = a & Qt::AlignHorizontal_Mask;
  update();
}
void TLabel::SetAutoSize(bool v) {
  autoSize_ = v;
  Changed();
}
void TLabel::SetWordWrap(bool v) {
  wordWrap_ = v;
  Changed();
}
void TLabel::SetMinWidth(int w) {
  minWidth_ = std::max(0, w);
  // Widens the widget at once, with or without AutoSize.
  if (width() < minWidth_) resize(minWidth_, height());
  Changed();
}
void TLabel::SetShadowSize(int px) {
  shadowSize_ = std::max(0, px);
  Changed();
}
void TLabel::SetShadowColor(const QColor& c) {
  shadowColor_ = c;
  update();
}

void TLabel::SetBounds(int left, int top, int width, int height) {
  setGeometry(left, top, std::max(width, minWidth_), height);
  AdjustBounds();
}

QFont TLabel::EffectiveFont() const { return FontForHeight(fontName_, fontHeight_, bold_); }

int TLabel::TextFlags() const {
  int f = static_cast<int>(align_) | Qt::AlignTop;
  if (wordWrap_) f |= Qt::TextWordWrap;
  return f;
}

// The text's extent when laid out in a box width pixels wide (word wrap) or
// unbounded (no word wrap). An empty caption measures as one space, so
// the label keeps one line's height.
QRect TLabel::TextRect(int width) const {
  const QFontMetrics fm(EffectiveFont());
  const QString text = caption_.isEmpty() ? QStringLiteral(" ") : caption_;
  const int flags = (TextFlags() & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft;
  // A box a quarter of INT_MAX on a side is large enough that nothing wraps or is clipped.
  const QRect box = wordWrap_ ? QRect(0, 0, std::max(1, width), INT_MAX / 4) : QRect(0, 0, INT_MAX / 4, INT_MAX / 4);
  QRect r = fm.boundingRect(box, flags, text);
  r.setWidth(r.width() + shadowSize_);
  r.setHeight(r.height() + shadowSize_);
  return r;
}

void TLabel::AdjustBounds() {
  // adjusting_ stops a nested call made while setGeometry runs.
  if (!autoSize_ || adjusting_) return;
  adjusting_ = true;
  // Wraps at the current width, never narrower than minWidth_.
  const int wrapWidth = std::max(width(), minWidth_);
  const QRect r = TextRect(wrapWidth);
  const int newW = std::max(r.width(), minWidth_);
  const int newH = r.height();
  int x = this->x();
  // For example, a right-aligned label at x 100 and width 80 whose text needs 50 moves to x 130,
  // so its right edge stays at 180.
  if (align_ & Qt::AlignRight) x += width() - newW;  // keeps the right edge
  setGeometry(x, y(), newW, newH);
  adjusting_ = false;
}

void TLabel::Changed() {
  AdjustBounds();
  update();
}

void TLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!transparent_) p.fillRect(rect(), color_);
  p.setFont(EffectiveFont());
  // The box leaves room on the right and bottom for the shadow drawn shadowSize_ pixels down and
  // right.
  const QRect box = rect().adjusted(0, 0, -shadowSize_, -shadowSize_);
  if (shadowSize_ > 0) {
    p.setPen(shadowColor_);
    p.drawText(box.translated(shadowSize_, shadowSize_), TextFlags(), caption_);
  }
  p.setPen(fontColor_);
  p.drawText(box, TextFlags(), caption_);
}

void TLabel::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) leftDown_ = true;
  const QPoint pos = e->position().toPoint();
  emit MouseDown(this, e->button(), e->modifiers(), pos.x(), pos.y());
}

void TLabel::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  if (e->button() == Qt::LeftButton) {
    // A click needs both the press and the release on this label, with the release inside its
    // rect.
    const bool clicked = leftDown_ && rect().contains(pos);
    leftDown_ = false;
    if (clicked) emit Click(this);
  }
  emit MouseUp(this, e->button(), e->modifiers(), pos.x(), pos.y());
}
