#include "controls/image.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

TImage::TImage(QWidget* parent) : QWidget(parent) {
  // Nothing but the picture is drawn: the parent shows through elsewhere.
  setAttribute(Qt::WA_NoSystemBackground);
  setAutoFillBackground(false);
  picture_.SetOnChange([this] { PictureChanged(); });
}

void TImage::SetStretch(bool v) {
  if (stretch_ == v) return;
  stretch_ = v;
  UpdateOpaqueCover();
  update();
}

void TImage::SetAutoSize(bool v) {
  autoSize_ = v;
  if (autoSize_ && !picture_.IsEmpty()) resize(picture_.Width(), picture_.Height());
}

void TImage::SetTransparent(bool v) {
  if (transparent_ == v) return;
  transparent_ = v;
  DropShown();
  UpdateOpaqueCover();
  update();
}

void TImage::PictureChanged() {
  DropShown();
  if (autoSize_ && !picture_.IsEmpty()) resize(picture_.Width(), picture_.Height());
  UpdateOpaqueCover();
  update();
}

void TImage::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  UpdateOpaqueCover();
}

// A control whose opaque picture covers it says so, and the toolkit then
// paints nothing under it: the background and the controls beneath would
// only be painted over. Only a picture whose opacity is already known
// counts (found by the worker that decoded it, and carried by its copies);
// finding it out here would put the scan of every pixel of a large
// picture on this thread, ahead of its paint.
void TImage::UpdateOpaqueCover() {
  bool covers = false;
  if (!picture_.IsEmpty() && picture_.OpacityKnown() && picture_.IsOpaque() &&
      !(transparent_ && picture_.Kind() == PictureKind::Bitmap)) {
    const QImage& img = picture_.Image();
    const double ratio = img.devicePixelRatio();
    covers = stretch_ || (img.width() >= width() * ratio && img.height() >= height() * ratio);
  }
  if (covers != testAttribute(Qt::WA_OpaquePaintEvent)) setAttribute(Qt::WA_OpaquePaintEvent, covers);
}

void TImage::DropShown() {
  deviceView_ = QImage();
  deviceSource_ = QImage();
  shownImage_ = QImage();  // the view goes before the pixels it looks into
  source_ = QImage();
  cache_ = QPixmap();
  cacheValid_ = false;
}

void TImage::PrepareShown() {
  if (cacheValid_) return;
  cacheValid_ = true;
  if (picture_.IsEmpty()) return;
  const QImage& img = picture_.Image();
  if (transparent_ && picture_.Kind() == PictureKind::Bitmap) {
    QImage keyed = img.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = picture_.TransparentColor().rgb() & 0x00FFFFFFu;
    for (int y = 0; y < keyed.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
      for (int x = 0; x < keyed.width(); ++x)
        if ((line[x] & 0x00FFFFFFu) == key) line[x] = 0;
    }
    cache_ = QPixmap::fromImage(keyed);
  } else if (img.format() == QImage::Format_RGB32) {
    shownImage_ = img;
  } else if (img.format() == QImage::Format_ARGB32 && picture_.IsOpaque()) {
    // Drawn as the opaque pixels they are, without the copy a pixmap
    // would make: the large pictures (backgrounds, questions) are opaque.
    source_ = img;
    shownImage_ =
        QImage(source_.constBits(), source_.width(), source_.height(), source_.bytesPerLine(), QImage::Format_RGB32);
    // A picture drawn for a dense monitor keeps its logical size.
    shownImage_.setDevicePixelRatio(source_.devicePixelRatio());
  } else {
    cache_ = picture_.ToPixmap();
  }
  // The same pixels at one device pixel each, drawn when the screen's
  // scale is the picture's: the paint is then a copy, not a scaling by 1.
  // A raster pixmap's image shares its pixels, and so does the view.
  deviceSource_ = shownImage_.isNull() ? cache_.toImage() : shownImage_;
  if (!deviceSource_.isNull())
    deviceView_ = QImage(deviceSource_.constBits(), deviceSource_.width(), deviceSource_.height(),
                         deviceSource_.bytesPerLine(), deviceSource_.format());
}

namespace {
// The screen's scale is the picture's when drawing the picture at that
// scale lands its last pixel less than half a pixel from where one device
// pixel each puts it (the toolkit's scale is a decimal, the picture's a
// fraction).
bool SameScale(double scale, const QImage& img) {
  const double off = std::abs(scale / img.devicePixelRatio() - 1.0) * std::max(img.width(), img.height());
  return off < 0.5;
}
}  // namespace

void TImage::paintEvent(QPaintEvent*) {
  PrepareShown();
  if (shownImage_.isNull() && cache_.isNull()) return;
  QPainter p(this);
  if (stretch_) p.setRenderHint(QPainter::SmoothPixmapTransform);
  // Drawn unstretched on a screen whose scale is the picture's own: at its
  // device pixels, as they are.
  const QTransform device = p.deviceTransform();
  const double scale = device.m11();
  if (!stretch_ && !deviceView_.isNull() && device.type() <= QTransform::TxScale && device.m22() == scale &&
      SameScale(scale, deviceSource_)) {
    p.setWorldTransform(QTransform::fromScale(1 / scale, 1 / scale));
    p.drawImage(0, 0, deviceView_);
    return;
  }
  if (!shownImage_.isNull()) {
    if (stretch_)
      p.drawImage(QRectF(rect()), shownImage_);
    else
      p.drawImage(0, 0, shownImage_);
  } else if (stretch_) {
    p.drawPixmap(rect(), cache_);
  } else {
    p.drawPixmap(0, 0, cache_);
  }
}

void TImage::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) leftDown_ = true;
  // A press is made over the control, whether or not an enter was seen
  // (the control may have appeared under a resting pointer).
  pointer_ = Pointer::Inside;
  const QPoint pos = e->position().toPoint();
  emit MouseDown(this, e->button(), e->modifiers(), pos.x(), pos.y());
}

void TImage::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  const bool inside = rect().contains(pos);
  // Only the control that took the press gets its release. Released
  // outside, the pointer has left, even if no move said so on the way.
  if (!inside) PointerIs(Pointer::Outside);
  // As the toolkit does: the click comes before the button-up.
  if (e->button() == Qt::LeftButton) {
    const bool clicked = leftDown_ && inside;
    leftDown_ = false;
    if (clicked) emit Click(this);
  }
  emit MouseUp(this, e->button(), e->modifiers(), pos.x(), pos.y());
}

void TImage::mouseMoveEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  // Without mouse tracking, moves arrive only while a button pressed on the
  // control is held: the time in which Qt keeps enter and leave back.
  if (e->buttons() != Qt::NoButton) PointerIs(rect().contains(pos) ? Pointer::Inside : Pointer::Outside);
  emit MouseMove(this, e->modifiers(), pos.x(), pos.y());
}

void TImage::enterEvent(QEnterEvent* e) {
  QWidget::enterEvent(e);
  PointerIs(Pointer::Inside);
}

void TImage::leaveEvent(QEvent* e) {
  QWidget::leaveEvent(e);
  PointerIs(Pointer::Outside);
}

void TImage::PointerIs(Pointer where) {
  if (pointer_ == where) return;
  pointer_ = where;
  if (!ReportsEnterLeave()) return;
  if (where == Pointer::Inside)
    emit MouseEnter(this);
  else
    emit MouseLeave(this);
}
