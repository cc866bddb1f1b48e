#pragma once
// The speaker beside the question text: a touch or a click has the question
// read again. Drawn, not a picture of the layout, in the dark blue of the
// question's own text on a light disc, so that it reads on the banner at
// every size. It shows only while reading aloud is offered.
#include <QWidget>

class TSpeakerButton : public QWidget {
  Q_OBJECT
 public:
  explicit TSpeakerButton(QWidget* parent = nullptr);

 signals:
  // Released over the button after a press on it.
  void Clicked();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  bool pressed_ = false;
};
