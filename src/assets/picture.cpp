#include "assets/picture.h"

#include <cmath>

TPicture::TPicture(const TPicture& o) : kind_(o.kind_), image_(o.image_), colorType_(o.colorType_) {}

TPicture& TPicture::operator=(const TPicture& o) {
  if (this != &o) {
    kind_ = o.kind_;
    image_ = o.image_;
    colorType_ = o.colorType_;
    Changed();
  }
  return *this;
}

QColor TPicture::TransparentColor() const {
  if (kind_ != PictureKind::Bitmap || image_.isNull()) return {};
  return QColor::fromRgb(image_.pixel(0, image_.height() - 1));
}

void TPicture::Clear() {
  kind_ = PictureKind::None;
  image_ = QImage();
  colorType_ = -1;
  Changed();
}

void TPicture::SetPng(const QImage& image, int pngColorType) {
  if (image.isNull()) {
    Clear();
    return;
  }
  kind_ = PictureKind::Png;
  image_ = image;
  colorType_ = pngColorType;
  Changed();
}

void TPicture::SetBitmap(const QImage& image) {
  if (image.isNull()) {
    Clear();
    return;
  }
  kind_ = PictureKind::Bitmap;
  image_ = image;
  colorType_ = -1;
  Changed();
}

void TPicture::Assign(const TPicture* other) {
  if (!other) {
    Clear();
    return;
  }
  *this = *other;
}

int TPicture::Logical(int pixels) const {
  const double r = image_.devicePixelRatio();
  // A picture drawn r times denser has round(w x r) pixels for w logical
  // ones: dividing back is off by less than half a pixel, never a tie.
  return r == 1.0 ? pixels : static_cast<int>(std::lround(pixels / r));
}

void TPicture::SetRatio(double ratio) {
  if (image_.isNull() || !(ratio > 0) || ratio == image_.devicePixelRatio()) return;
  image_.setDevicePixelRatio(ratio);
  Changed();
}

void TPicture::Changed() {
  if (onChange_) onChange_();
}
