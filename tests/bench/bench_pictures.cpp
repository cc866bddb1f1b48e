// Loading a full-screen picture: the picture file (read, descramble,
// decode) against decoding the same PNG straight from memory with libpng.
// The goal: the picture file costs at most 5 % more than the plain decode.
//
//   build/release/bench/bench_pictures
#include <benchmark/benchmark.h>
#include <png.h>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <memory>
#include <random>

#include "assets/picturefile.h"

namespace {

// A 1280 x 1024 RGBA picture that compresses like a drawn background:
// smooth gradients, flat panels, some noise and soft alpha at the edges.
struct Fixture {
  Fixture() {
    QImage img(1280, 1024, QImage::Format_ARGB32);
    std::mt19937 rng(7);
    for (int y = 0; y < img.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
      for (int x = 0; x < img.width(); ++x) {
        const bool panel = x > 200 && x < 1080 && y > 180 && y < 700;
        const int n = static_cast<int>(rng() % 8);
        const int a = std::min(255, std::min({x, y, 1279 - x, 1023 - y}) * 8);
        line[x] = panel ? qRgba(255, 255, 255, 255) : qRgba((x / 5 + n) & 255, (y / 4 + n) & 255, (x + y) / 9 & 255, a);
      }
    }
    QBuffer buf(&png);
    buf.open(QIODevice::ReadWrite);
    img.save(&buf, "PNG");
    path = dir.filePath("BGRND.BPF");
    if (!WritePictureFile(path, PictureKind::Png, png)) std::abort();
  }
  QTemporaryDir dir;
  QByteArray png;
  QString path;
};

Fixture& F() {
  static Fixture f;
  return f;
}

void BM_LoadPictureFile(benchmark::State& state) {
  for (auto _ : state) {
    TPicture pic;
    if (!LoadPictureFile(pic, F().path, PictureKey)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(pic.Image().constBits());
  }
  state.counters["file_bytes"] = static_cast<double>(F().png.size() + 7);
}
BENCHMARK(BM_LoadPictureFile)->Unit(benchmark::kMillisecond);

void BM_LoadPngFile(benchmark::State& state) {
  for (auto _ : state) {
    TPicture pic;
    if (!LoadPngFile(pic, F().path, PictureKey)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(pic.Image().constBits());
  }
}
BENCHMARK(BM_LoadPngFile)->Unit(benchmark::kMillisecond);

// The baseline: libpng's own decode of the plain PNG held in memory, to
// 8-bit BGRA as the program shows it.
void BM_LibpngFromMemory(benchmark::State& state) {
  const QByteArray& png = F().png;
  for (auto _ : state) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.constData(), png.size())) {
      state.SkipWithError("libpng refused the PNG");
      break;
    }
    image.format = PNG_FORMAT_BGRA;
    // A fresh buffer each time, as a loaded picture gets one.
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[PNG_IMAGE_SIZE(image)]);
    if (!png_image_finish_read(&image, nullptr, pixels.get(), 0, nullptr)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(pixels.get());
  }
}
BENCHMARK(BM_LibpngFromMemory)->Unit(benchmark::kMillisecond);

// The program's decoder alone, from memory: what the file and the
// descrambling add is the difference to BM_LoadPictureFile.
void BM_DecodePngFromMemory(benchmark::State& state) {
  const QByteArray& png = F().png;
  for (auto _ : state) {
    TPicture pic;
    if (!DecodePng(reinterpret_cast<const uint8_t*>(png.constData()), png.size(), false, pic))
      state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(pic.Image().constBits());
  }
}
BENCHMARK(BM_DecodePngFromMemory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
