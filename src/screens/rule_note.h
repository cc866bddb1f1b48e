#pragma once
// The rule behind a question: its clause of the traffic rules and a sentence
// or two on why the right answer is right, on a light card that the ticket
// lays over the question picture after a wrong answer. It only shows; clicks
// go through to whatever lies under it.
#include <QString>
#include <QWidget>

class TRuleNote : public QWidget {
  Q_OBJECT
 public:
  explicit TRuleNote(QWidget* parent = nullptr);

  void SetTexts(const QString& clause, const QString& explain);
  QString Clause() const { return clause_; }
  QString Explain() const { return explain_; }
  // Whether there is anything to show: a bank without the rule has neither.
  bool HasText() const { return !clause_.isEmpty() || !explain_.isEmpty(); }

  // The character height of the texts (negative-pixel convention, as the
  // labels take it); the note may go down to MinFontPixels to fit.
  void SetFontHeight(int height) { fontHeight_ = height; }
  static constexpr int MinFontPixels = 11;

  // Takes the bottom of area, inset by margin: the full inner width and the
  // height its texts need. Where even the smallest font would not fit, the
  // note takes the whole inner area and the text is cut at its bottom.
  void PlaceIn(const QRect& area, int margin);
  // The character height the note draws with after PlaceIn (positive).
  int FontPixels() const { return fontPixels_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  int Padding() const;
  // The height the texts need at a width, with the given character height.
  int TextHeight(int width, int pixels) const;
  QString clause_;
  QString explain_;
  int fontHeight_ = -14;
  int fontPixels_ = 14;
};
