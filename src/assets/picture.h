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
  // The size the screens lay the picture out at, in logical pixels: its
  // pixels divided by Ratio(), rounded.
  int Width() const { return IsEmpty() ? 0 : Logical(image_.width()); }
  int Height() const { return IsEmpty() ? 0 : Logical(image_.height()); }
  // Its own pixels, for cutting it up.
  int PixelWidth() const { return IsEmpty() ? 0 : image_.width(); }
  int PixelHeight() const { return IsEmpty() ? 0 : image_.height(); }

  // Device pixels to each logical pixel: 1, or more for a picture drawn
  // for a dense monitor. It travels with the image (its device pixel
  // ratio), so that the image is drawn at its logical size and 1:1 on the
  // device. Set it after loading such a picture; it lasts until the next
  // change of content.
  double Ratio() const { return image_.isNull() ? 1.0 : image_.devicePixelRatio(); }
  void SetRatio(double ratio);

  // PNG colour type of the source file (0 grey, 2 RGB, 3 palette, 4 grey
  // with alpha, 6 RGB with alpha); -1 for a bitmap or an empty picture.
  int PngColorType() const { return colorType_; }
  // The image carries transparency (an alpha channel, or a transparent
  // palette entry or colour decoded to alpha).
  bool HasAlpha() const { return !IsEmpty() && image_.hasAlphaChannel(); }

  // The decoded pixels: ARGB32 (premultiplied only if set so) or RGB32,
  // carrying Ratio() as their device pixel ratio.
  const QImage& Image() const { return image_; }
  QPixmap ToPixmap() const { return IsEmpty() ? QPixmap() : QPixmap::fromImage(image_); }

  // Every pixel is fully opaque (an RGB32 image, or ARGB32 whose alpha is
  // all 255), so it may be drawn as opaque pixels and covers what lies
  // under it. Found once per content by looking at every pixel, and carried
  // by copies: a picture decoded on a worker may have it found there
  // (FindOpacity), so that the thread that shows it does not scan it.
  bool IsOpaque() const;
  // Whether IsOpaque is known without looking at the pixels.
  bool OpacityKnown() const { return opacity_ != Opacity::Unknown; }
  void FindOpacity() const { (void)IsOpaque(); }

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
  int Logical(int pixels) const;
  PictureKind kind_ = PictureKind::None;
  QImage image_;
  int colorType_ = -1;
  enum class Opacity : unsigned char { Unknown, Opaque, Translucent };
  mutable Opacity opacity_ = Opacity::Unknown;  // of image_'s pixels
  std::function<void()> onChange_;
};
