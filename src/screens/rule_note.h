#pragma once
// The rule behind a question: its clause of the traffic rules and a sentence
// or two on why the right answer is right, on a light card that the ticket
// lays over the question picture after a wrong answer. It only shows; clicks
// go through to whatever lies under it.
#include <QString>
#include <QWidget>

namespace questionbank {
struct Question;
}

class TRuleNote : public QWidget {
  Q_OBJECT
 public:
  explicit TRuleNote(QWidget* parent = nullptr);

  void SetTexts(const QString& clause, const QString& explain);
  QString Clause() const { return clause_; }
  QString Explain() const { return explain_; }
  // The answers the note begins with, in words: «Ваш ответ: N» (with what
  // a graphic variant means) and «Правильный ответ: M»; an empty text is
  // left out.
  void SetAnswers(const QString& yours, const QString& right);
  QString YourAnswer() const { return yours_; }
  QString RightAnswer() const { return right_; }
  // Whether there is a rule to show: a bank without the rule has neither.
  bool HasText() const { return !clause_.isEmpty() || !explain_.isEmpty(); }

  // The answer lines for a question: chosen and right are the positions the
  // learner saw (0: not answered); a graphic variant adds its meaning.
  static QString YourAnswerText(const questionbank::Question& q, int chosen, int right);
  static QString RightAnswerText(const questionbank::Question& q, int right);

  // The character height of the texts (negative-pixel convention, as the
  // labels take it); the note may go down to MinFontPixels to fit.
  void SetFontHeight(int height) { fontHeight_ = height; }
  static constexpr int MinFontPixels = 11;

  // Takes the bottom of area, inset by margin: the full inner width and the
  // height its texts need. Where even the smallest font would not fit, the
  // note takes the whole inner area and the text is cut at its bottom.
  void PlaceIn(const QRect& area, int margin);
  // Takes the side of the picture (on screen) that the question names,
  // beside its subject, so that the note never covers what the question is
  // about: a band above or below the subject, or a column left or right
  // of it, filled from the top. A question without a place takes the
  // bottom of the whole picture.
  void PlaceOver(const questionbank::Question& q, const QRect& picture, int margin);
  // The subject of a question on the screen, for a picture at that place
  // (empty when the question names none).
  static QRect SubjectOnScreen(const questionbank::Question& q, const QRect& picture);
  // The character height the note draws with after PlaceIn (positive).
  int FontPixels() const { return fontPixels_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  int Padding() const;
  // The height the texts need at a width, with the given character height.
  int TextHeight(int width, int pixels) const;
  // Takes the area with the note's top at its top (false: at its bottom).
  void PlaceInArea(const QRect& area, int margin, bool atTop);
  QString clause_;
  QString explain_;
  QString yours_;
  QString right_;
  int fontHeight_ = -14;
  int fontPixels_ = 14;
};
