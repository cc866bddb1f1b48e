#pragma once
// The baseline the screen and start-up benchmarks compare with: a picture
// file's body descrambled once beforehand, then decoded straight from
// memory by libpng's own simplified reader into a fresh 8-bit BGRA buffer,
// as a loaded picture gets one. A bitmap goes through Qt's reader, which is
// what the program uses for bitmaps too.
#include <benchmark/benchmark.h>
#include <png.h>
#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "assets/picturefile.h"

namespace plain {

struct Picture {
  QString path;
  PictureKind kind = PictureKind::None;
  QByteArray body;
};

inline bool Read(const QString& path, Picture& out) {
  out.path = path;
  return ReadPictureFileBody(path, PictureKey, out.kind, out.body);
}

// Where decoded pixels go when they are to be kept, as a start-up must keep
// every picture of its layouts.
struct Kept {
  std::vector<std::unique_ptr<uint8_t[]>> pixels;
  std::vector<QImage> bitmaps;
};

// Decodes p; the pixels are dropped, or handed to keep.
inline bool Decode(const Picture& p, Kept* keep = nullptr) {
  if (p.kind == PictureKind::Bitmap) {
    QImage img;
    const bool ok = img.loadFromData(p.body, "BMP");
    if (keep) keep->bitmaps.push_back(img);
    return ok;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, p.body.constData(), static_cast<size_t>(p.body.size()))) return false;
  image.format = PNG_FORMAT_BGRA;
  std::unique_ptr<uint8_t[]> pixels(new uint8_t[PNG_IMAGE_SIZE(image)]);
  const bool ok = png_image_finish_read(&image, nullptr, pixels.get(), 0, nullptr) != 0;
  benchmark::DoNotOptimize(pixels.get());
  if (keep) keep->pixels.push_back(std::move(pixels));
  return ok;
}

}  // namespace plain
