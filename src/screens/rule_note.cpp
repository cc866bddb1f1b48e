#include "screens/rule_note.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "controls/label.h"

namespace {

const QString kFont = QStringLiteral("ARIAL.TTF");
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

// The clause in the colour of the right variant's mark, darkened so that it
// reads on white; the card's edge in the mark's own colour.
QColor ClauseColour() { return QColor(17, 110, 108); }
QColor EdgeColour() { return QColor(71, 204, 201); }

}  // namespace

TRuleNote::TRuleNote(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("RuleNote"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
}

void TRuleNote::SetTexts(const QString& clause, const QString& explain) {
  clause_ = clause;
  explain_ = explain;
  update();
}

int TRuleNote::Padding() const { return std::max(4, fontPixels_ * 2 / 3); }

int TRuleNote::TextHeight(int width, int pixels) const {
  int h = 0;
  if (!clause_.isEmpty()) {
    const QFontMetrics fm(FontForHeight(kFont, -pixels, true));
    h += fm.boundingRect(QRect(0, 0, width, 100000), kTextFlags, clause_).height();
  }
  if (!explain_.isEmpty()) {
    const QFontMetrics fm(FontForHeight(kFont, -pixels, false));
    if (h > 0) h += pixels / 3;
    h += fm.boundingRect(QRect(0, 0, width, 100000), kTextFlags, explain_).height();
  }
  return h;
}

void TRuleNote::PlaceIn(const QRect& area, int margin) {
  const QRect inner = area.adjusted(margin, margin, -margin, -margin);
  const int largest = std::max(MinFontPixels, std::abs(fontHeight_));
  int height = inner.height();
  for (int px = largest; px >= MinFontPixels; --px) {
    fontPixels_ = px;
    const int need = TextHeight(inner.width() - 2 * Padding(), px) + 2 * Padding();
    if (need <= inner.height()) {
      height = need;
      break;
    }
  }
  setGeometry(inner.x(), inner.bottom() + 1 - height, inner.width(), height);
  update();
}

void TRuleNote::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal edge = std::max(2, fontPixels_ / 7);
  const QRectF card = QRectF(rect()).adjusted(edge / 2, edge / 2, -edge / 2, -edge / 2);
  p.setPen(QPen(EdgeColour(), edge));
  p.setBrush(QColor(255, 255, 255, 240));
  p.drawRoundedRect(card, fontPixels_ / 2.0, fontPixels_ / 2.0);

  const int pad = Padding();
  QRect text = rect().adjusted(pad, pad, -pad, -pad);
  if (!clause_.isEmpty()) {
    p.setFont(FontForHeight(kFont, -fontPixels_, true));
    p.setPen(ClauseColour());
    QRect used;
    p.drawText(text, kTextFlags, clause_, &used);
    text.setTop(used.bottom() + 1 + fontPixels_ / 3);
  }
  if (!explain_.isEmpty() && text.height() > 0) {
    p.setFont(FontForHeight(kFont, -fontPixels_, false));
    p.setPen(Qt::black);
    p.drawText(text, kTextFlags, explain_);
  }
}
