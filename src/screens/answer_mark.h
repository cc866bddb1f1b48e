#pragma once
// The mark beside a judged text variant: a tick for the right one, a cross
// for the learner's wrong one, so that the answer does not rest on the
// variant's colour alone. Drawn in dark colours that read on the white
// panel at 4.5:1 or more; it only shows, clicks go through.
#include <QWidget>

class TLabel;

class TAnswerMark : public QWidget {
  Q_OBJECT
 public:
  explicit TAnswerMark(QWidget* parent = nullptr);

  bool IsRight() const { return right_; }
  // Shows the mark beside the label: after its text, or before it where the
  // screen ends first; size is the mark's side in pixels.
  void ShowBeside(const TLabel* label, bool right, int size);

  static QColor RightMarkColour() { return QColor(0, 105, 103); }
  static QColor WrongMarkColour() { return QColor(176, 0, 32); }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  bool right_ = true;
};
