/*
 * Draws a light card of answer lines, a rule clause and an explanation, and sizes and places
 * itself to fit an area of the question picture. PlaceOver picks that area from the question's
 * note side and subject rectangle. PlaceInArea tries font sizes from the set height downward until
 * TextHeight fits. paintEvent then draws in the order TextHeight measures: answers, clause,
 * explanation, with a third of the font height between groups. Set the texts and answers before
 * placing, because the setters only repaint and never re-measure.
 */
#include "screens/rule_note.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "controls/label.h"
#include "questionbank/question.h"

namespace {

const QString kFont = QStringLiteral("ARIAL.TTF");
// The same flags serve measuring and drawing, so a measured height matches the wrapped text as
// drawn.
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

// The clause in the colour of the right variant's mark, darkened so that it
// reads on white; the card's edge in the mark's own colour.
QColor ClauseColour() { return QColor(17, 110, 108); }
QColor EdgeColour() { return QColor(71, 204, 201); }
// The learner's answer in a dark red that reads on white (7:1), the right
// one in the clause's colour (6:1).
QColor YourAnswerColour() { return QColor(176, 0, 32); }

const QChar kNoBreakSpace(0x00a0);

// Gives the position number alone, or for a graphic variant with a stored meaning "2 — meaning".
// The no-break space keeps the number and the dash on one line. Out-of-range positions give just
// the number.
QString WithMeaning(const questionbank::Question& q, int position) {
  QString text = QString::number(position);
  if (q.HasGraphicVariants() && position >= 1 && position <= questionbank::kVariantFields &&
      !q.VarMeaning[position - 1].isEmpty())
    text += QString(kNoBreakSpace) + QStringLiteral("— ") + q.VarMeaning[position - 1];
  return text;
}

}  // namespace

TRuleNote::TRuleNote(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("RuleNote"));
  // Clicks pass to the controls beneath, and the note stays hidden until its host shows it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
}

void TRuleNote::SetTexts(const QString& clause, const QString& explain) {
  clause_ = clause;
  explain_ = explain;
  update();
}

void TRuleNote::SetAnswers(const QString& yours, const QString& right) {
  yours_ = yours;
  right_ = right;
  update();
}

QString TRuleNote::YourAnswerText(const questionbank::Question& q, int chosen, int right) {
  // A chosen position below 1 means no answer, and the "(верно)" mark is added only when chosen
  // equals right.
  if (chosen < 1) return QStringLiteral("Ваш ответ: нет ответа");
  QString text = QStringLiteral("Ваш ответ: ") + WithMeaning(q, chosen);
  if (chosen == right) text += QStringLiteral(" (верно)");
  return text;
}

QString TRuleNote::RightAnswerText(const questionbank::Question& q, int right) {
  if (right < 1) return {};
  return QStringLiteral("Правильный ответ: ") + WithMeaning(q, right);
}

// Two thirds of the font height, never under 4; at 14 px this is 9.
int TRuleNote::Padding() const { return std::max(4, fontPixels_ * 2 / 3); }

// Each text is measured in a box 100000 tall, so only the width wraps it. Each uses the same font
// flag that paintEvent draws it with.
int TRuleNote::TextHeight(int width, int pixels) const {
  int h = 0;
  for (const QString* answer : {&yours_, &right_}) {
    if (answer->isEmpty()) continue;
    const QFontMetrics fm(FontForHeight(kFont, -pixels, true));
    h += fm.boundingRect(QRect(0, 0, width, 100000), kTextFlags, *answer).height();
  }
  // The gap between the answers and the rule texts is counted only when both are present.
  if (h > 0 && (!clause_.isEmpty() || !explain_.isEmpty())) h += pixels / 3;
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

void TRuleNote::PlaceIn(const QRect& area, int margin) { PlaceInArea(area, margin, false); }

QRect TRuleNote::SubjectOnScreen(const questionbank::Question& q, const QRect& picture) {
  QRect subject;
  // Returns empty when the subject cannot be parsed or is empty, so callers fall back to the whole
  // picture.
  if (!questionbank::ParseSubject(q.Subject, &subject) || subject.isEmpty()) return {};
  const QSize design = questionbank::DesignPictureSize(q);
  // These scale the design picture to the on-screen one. With a design 800 wide shown 400 wide, kx
  // is 0.5, and a subject left at 101 becomes floor(50.5) = 50.
  const double kx = double(picture.width()) / design.width(), ky = double(picture.height()) / design.height();
  // Rounded outward, so that the subject on screen holds all of its pixels.
  const int left = picture.x() + int(std::floor(subject.x() * kx));
  const int top = picture.y() + int(std::floor(subject.y() * ky));
  const int right = picture.x() + int(std::ceil((subject.x() + subject.width()) * kx));
  const int bottom = picture.y() + int(std::ceil((subject.y() + subject.height()) * ky));
  // The two-point QRect is inclusive, hence the -1. Clipping keeps the subject inside the picture.
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & picture;
}

void TRuleNote::PlaceOver(const questionbank::Question& q, const QRect& picture, int margin) {
  // Bottom stays unless ParseNotePlace sets another side.
  questionbank::NoteSide side = questionbank::NoteSide::Bottom;
  questionbank::ParseNotePlace(q.NotePlace, &side);
  const QRect subject = SubjectOnScreen(q, picture);
  if (subject.isEmpty()) {
    PlaceInArea(picture, margin, side == questionbank::NoteSide::Top);
    return;
  }
  // The area runs from the subject's edge to the picture's edge on the named side. Only a Bottom
  // note is anchored at the area's bottom.
  QRect area = picture;
  switch (side) {
    case questionbank::NoteSide::Top: area.setBottom(subject.top() - 1); break;
    case questionbank::NoteSide::Bottom: area.setTop(subject.bottom() + 1); break;
    case questionbank::NoteSide::Left: area.setRight(subject.left() - 1); break;
    case questionbank::NoteSide::Right: area.setLeft(subject.right() + 1); break;
  }
  PlaceInArea(area, margin, side != questionbank::NoteSide::Bottom);
}

void TRuleNote::PlaceInArea(const QRect& area, int margin, bool atTop) {
  const QRect inner = area.adjusted(margin, margin, -margin, -margin);
  // The font tried first is the set height's magnitude, raised to MinFontPixels if smaller.
  const int largest = std::max(MinFontPixels, std::abs(fontHeight_));
  int height = inner.height();
  for (int px = largest; px >= MinFontPixels; --px) {
    // fontPixels_ is set before measuring because Padding depends on it. If no size fits, it is
    // left at MinFontPixels and the height stays the whole inner height.
    fontPixels_ = px;
    const int need = TextHeight(inner.width() - 2 * Padding(), px) + 2 * Padding();
    if (need <= inner.height()) {
      height = need;
      break;
    }
  }
  // A bottom-anchored note ends at inner.bottom(): with inner y 100, height 200 and a need of 80,
  // the top is 220.
  setGeometry(inner.x(), atTop ? inner.y() : inner.bottom() + 1 - height, inner.width(), height);
  update();
}

void TRuleNote::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The pen is a seventh of the font height, at least 2. The card is inset by half the pen width
  // so the stroke stays inside the widget.
  const qreal edge = std::max(2, fontPixels_ / 7);
  const QRectF card = QRectF(rect()).adjusted(edge / 2, edge / 2, -edge / 2, -edge / 2);
  p.setPen(QPen(EdgeColour(), edge));
  // Alpha 240 of 255 leaves the picture faintly visible through the card.
  p.setBrush(QColor(255, 255, 255, 240));
  p.drawRoundedRect(card, fontPixels_ / 2.0, fontPixels_ / 2.0);

  const int pad = Padding();
  QRect text = rect().adjusted(pad, pad, -pad, -pad);
  bool answered = false;
  for (const auto& [answer, colour] : {std::pair{&yours_, YourAnswerColour()}, std::pair{&right_, ClauseColour()}}) {
    // Each drawn answer pushes the text top below what it used. Answers are skipped once no height
    // is left.
    if (answer->isEmpty() || text.height() <= 0) continue;
    p.setFont(FontForHeight(kFont, -fontPixels_, true));
    p.setPen(colour);
    QRect used;
    p.drawText(text, kTextFlags, *answer, &used);
    text.setTop(used.bottom() + 1);
    answered = true;
  }
  if (answered) text.setTop(text.top() + fontPixels_ / 3);
  if (!clause_.isEmpty()) {
    p.setFont(FontForHeight(kFont, -fontPixels_, true));
    p.setPen(ClauseColour());
    QRect used;
    p.drawText(text, kTextFlags, clause_, &used);
    text.setTop(used.bottom() + 1 + fontPixels_ / 3);
  }
  // Whatever does not fit below the clause is cut at the note's bottom.
  if (!explain_.isEmpty() && text.height() > 0) {
    p.setFont(FontForHeight(kFont, -fontPixels_, false));
    p.setPen(Qt::black);
    p.drawText(text, kTextFlags, explain_);
  }
}
