#include "assets/picture.h"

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

void TPicture::Changed() {
  if (onChange_) onChange_();
}
