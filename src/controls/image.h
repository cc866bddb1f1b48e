#pragma once
// The image control the screens place by pixel: shows a picture at its
// top-left (or stretched to the control), can size itself to its picture,
// keeps an integer Tag, and reports the mouse as signals carrying the
// sender, the button and the position inside the control.
//
// Enter and leave are reported as the pointer crosses the control's edge,
// also while a mouse button is held on it: Qt (on X11 at least) holds those
// crossings back until every button is up, but the screens' buttons must
// look released the moment a press is dragged off them, and a release
// outside must find the leave already reported. Each crossing is reported
// once, so Qt's own late leave after such a release is not passed on again.
#include <QWidget>

#include "assets/picture.h"

class TImage : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int Tag READ Tag WRITE SetTag)
  Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
  Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
  Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
 public:
  explicit TImage(QWidget* parent = nullptr);

  // The shown picture. Changing it (loading, Assign, Clear, assignment)
  // repaints the control and, with AutoSize, resizes it.
  TPicture& Picture() { return picture_; }
  const TPicture& Picture() const { return picture_; }
  // Shows a copy of p; nullptr clears the picture.
  void SetPicture(const TPicture* p) { picture_.Assign(p); }

  // Also the QObject property "Tag", which is how the page control and
  // generic handlers read it.
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }

  bool Stretch() const { return stretch_; }
  void SetStretch(bool v);
  // "Sized to its picture": the control takes the picture's size now and
  // whenever the picture changes. An empty picture leaves the size alone.
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  // A bitmap is drawn without the pixels of its transparent colour (its
  // bottom-left pixel). PNG alpha is always honoured.
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);

  // Left, Top, Width, Height in the parent's pixels.
  void SetBounds(int left, int top, int width, int height) { setGeometry(left, top, width, height); }

 signals:
  void MouseDown(TImage* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void MouseUp(TImage* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void MouseMove(TImage* sender, Qt::KeyboardModifiers shift, int x, int y);
  // Left button pressed and released over the control.
  void Click(TImage* sender);
  // The pointer came over the control, or left it; never twice in a row.
  // A release outside the control reports the leave before MouseUp.
  void MouseEnter(TImage* sender);
  void MouseLeave(TImage* sender);

 protected:
  // Whether enter and leave are reported (image buttons: only when enabled).
  virtual bool ReportsEnterLeave() const { return true; }

  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;

 private:
  // Where the pointer is as far as the control knows; followed also while
  // enter and leave are not reported, so that reporting resumes in step.
  enum class Pointer : unsigned char { Unknown, Inside, Outside };
  // Reports a crossing unless it repeats the last one.
  void PointerIs(Pointer where);

  int tag_ = 0;
  void PictureChanged();
  // Marks the control opaque to the toolkit while its picture covers it.
  void UpdateOpaqueCover();
  // What paintEvent draws, made at the first paint after a change: the
  // picture's own pixels where they can be drawn as they are (opaque ones,
  // even when stored with an alpha channel), else a converted pixmap.
  void PrepareShown();
  void DropShown();
  TPicture picture_;
  QImage source_;        // keeps the pixels shownImage_ looks into
  QImage shownImage_;    // drawn as is; may look into source_'s pixels
  QPixmap cache_;        // drawn when shownImage_ is null
  QImage deviceSource_;  // shownImage_, or cache_'s pixels
  QImage deviceView_;    // deviceSource_'s pixels at one device pixel each
  bool cacheValid_ = false;
  bool stretch_ = false;
  bool autoSize_ = false;
  bool transparent_ = false;
  bool leftDown_ = false;
  Pointer pointer_ = Pointer::Unknown;
};
