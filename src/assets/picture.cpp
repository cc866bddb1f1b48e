/*
 * Implements the picture's state: its kind, image, PNG colour type and a cached opacity. Each
 * content setter resets that cache to Unknown and then calls Changed, which tells the observer if
 * one is set. Copies carry the cached opacity but never the observer.
 */
#include "assets/picture.h"

#include <cmath>

// Copying opacity_ lets an opacity found on another thread travel with the copy, and a fresh copy
// calls no observer.
TPicture::TPicture(const TPicture& o)
    : kind_(o.kind_), image_(o.image_), colorType_(o.colorType_), opacity_(o.opacity_) {}

TPicture& TPicture::operator=(const TPicture& o) {
  if (this != &o) {
    kind_ = o.kind_;
    image_ = o.image_;
    colorType_ = o.colorType_;
    opacity_ = o.opacity_;
    // Self-assignment changes nothing and so notifies nothing.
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
  opacity_ = Opacity::Unknown;
  Changed();
}

// A null image clears the picture instead of storing an empty PNG.
void TPicture::SetPng(const QImage& image, int pngColorType) {
  if (image.isNull()) {
    Clear();
    return;
  }
  kind_ = PictureKind::Png;
  image_ = image;
  colorType_ = pngColorType;
  opacity_ = Opacity::Unknown;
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
  opacity_ = Opacity::Unknown;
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
  // `!(ratio > 0)` also refuses NaN, and an unchanged ratio calls no observer.
  if (image_.isNull() || !(ratio > 0) || ratio == image_.devicePixelRatio()) return;
  image_.setDevicePixelRatio(ratio);
  Changed();
}

bool TPicture::IsOpaque() const {
  if (opacity_ == Opacity::Unknown) {
    bool opaque = false;
    if (IsEmpty()) {
      opaque = false;
    } else if (!image_.hasAlphaChannel()) {
      opaque = true;
    } else if (image_.format() == QImage::Format_ARGB32 || image_.format() == QImage::Format_ARGB32_Premultiplied) {
      opaque = true;
      const int w = image_.width(), h = image_.height();
      for (int y = 0; y < h && opaque; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
        // An alpha below 255 anywhere in the row leaves its AND below 0xFF.
        QRgb all = 0xFF000000u;
        // Example: one pixel with alpha 0x80 leaves qAlpha(all) at most 0x80, so the scan stops
        // after that row.
        for (int x = 0; x < w; ++x) all &= line[x];
        opaque = qAlpha(all) == 255;
      }
    }
    // The cached result lasts until a setter resets it; SetRatio leaves it alone because it
    // changes no pixels.
    opacity_ = opaque ? Opacity::Opaque : Opacity::Translucent;
  }
  return opacity_ == Opacity::Opaque;
}

void TPicture::Changed() {
  if (onChange_) onChange_();
}
