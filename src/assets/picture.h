#pragma once
// A picture as the screens hold it: empty, a PNG image (which keeps the
// PNG's colour type and whether it has alpha) or a bitmap. Assigning a
// picture copies its image; an observer (the image control) is told of
// every change, as the toolkit's picture objects do.
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <functional>

enum class PictureKind { None, Png, Bitmap };

class TPicture {
 public:
  TPicture() = default;
  // Copies carry the image, never the observer.
  TPicture(const TPicture& o);
  TPicture& operator=(const TPicture& o);
  ~TPicture() = default;

  PictureKind Kind() const { return kind_; }
  bool IsEmpty() const { return kind_ == PictureKind::None || image_.isNull(); }
  int Width() const { return IsEmpty() ? 0 : image_.width(); }
  int Height() const { return IsEmpty() ? 0 : image_.height(); }

  // PNG colour type of the source file (0 grey, 2 RGB, 3 palette, 4 grey
  // with alpha, 6 RGB with alpha); -1 for a bitmap or an empty picture.
  int PngColorType() const { return colorType_; }
  // The image carries transparency (an alpha channel, or a transparent
  // palette entry or colour decoded to alpha).
  bool HasAlpha() const { return !IsEmpty() && image_.hasAlphaChannel(); }

  // The decoded pixels: ARGB32 (premultiplied only if set so) or RGB32.
  const QImage& Image() const { return image_; }
  QImage ToImage() const { return image_; }
  QPixmap ToPixmap() const { return IsEmpty() ? QPixmap() : QPixmap::fromImage(image_); }

  // A bitmap's transparent colour: the colour of its bottom-left pixel.
  // Invalid for anything but a non-empty bitmap.
  QColor TransparentColor() const;

  void Clear();
  void SetPng(const QImage& image, int pngColorType);
  void SetBitmap(const QImage& image);
  // Copies another picture's content (the toolkit's Assign); nullptr clears.
  void Assign(const TPicture* other);

  // Called after every change of content.
  void SetOnChange(std::function<void()> f) { onChange_ = std::move(f); }

 private:
  void Changed();
  PictureKind kind_ = PictureKind::None;
  QImage image_;
  int colorType_ = -1;
  std::function<void()> onChange_;
};
