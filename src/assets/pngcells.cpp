#include "assets/pngcells.h"

#include <new>

TPNGCells::TPNGCells(QObject* parent) : QObject(parent) {}
TPNGCells::~TPNGCells() = default;

int TPNGCells::ClampSide(int v, int other) {
  if (v > kMaxSide) v = kMaxSide;
  if (v <= 0) v = 1;
  if (static_cast<long long>(v) * other > kMaxCells) v = 1;
  return v;
}

void TPNGCells::SetCols(int v) { cols_ = ClampSide(v, rows_); }
void TPNGCells::SetRows(int v) { rows_ = ClampSide(v, cols_); }

void TPNGCells::SetPNG(const TPicture* png) {
  if (png) png_ = *png;
}

void TPNGCells::MakeCells() {
  if (png_.IsEmpty()) return;
  const QImage& src = png_.Image();
  const int cw = src.width() / cols_;
  const int ch = src.height() / rows_;
  const int ct = png_.PngColorType();
  // Only a real alpha channel is carried over; a transparent palette entry
  // or colour key is not, so such cells come out opaque.
  const bool keepAlpha = ct == 4 || ct == 6;

  cells_.clear();
  cells_.reserve(static_cast<std::size_t>(cols_) * rows_);
  if (cw <= 0 || ch <= 0) return;
  const QImage argb = src.format() == QImage::Format_ARGB32 || src.format() == QImage::Format_RGB32
                          ? src
                          : src.convertToFormat(QImage::Format_ARGB32);
  // A cell that would be a plain copy of its part of the strip shares the
  // strip's pixels instead: a strip's cells then cost no memory of their
  // own, and cutting one costs no copying. The strip's pixels live as long
  // as a cell needs them, whatever becomes of the strip image later.
  // A strip drawn for a dense monitor gives cells drawn for it.
  const bool share = keepAlpha && argb.format() == QImage::Format_ARGB32;
  for (int c = 0; c < cols_; ++c) {
    for (int r = 0; r < rows_; ++r) {
      try {
        if (share) {
          auto* keep = new QImage(argb);
          const uchar* at = keep->constScanLine(ch * r) + static_cast<qsizetype>(cw) * c * 4;
          QImage cell(
              at, cw, ch, keep->bytesPerLine(), QImage::Format_ARGB32, [](void* k) { delete static_cast<QImage*>(k); },
              keep);
          if (cell.isNull()) {  // nothing took the strip over
            delete keep;
            continue;
          }
          cell.setDevicePixelRatio(src.devicePixelRatio());
          auto pic = std::make_unique<TPicture>();
          pic->SetPng(cell, 6);
          cells_.push_back(std::move(pic));
          continue;
        }
        QImage cell(cw, ch, keepAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (cell.isNull()) continue;
        for (int i = 0; i < ch; ++i) {
          const auto* in =
              reinterpret_cast<const QRgb*>(argb.constScanLine(ch * r + i)) + static_cast<std::ptrdiff_t>(cw) * c;
          auto* out = reinterpret_cast<QRgb*>(cell.scanLine(i));
          for (int j = 0; j < cw; ++j) out[j] = keepAlpha ? in[j] : (in[j] | 0xFF000000u);
        }
        cell.setDevicePixelRatio(src.devicePixelRatio());
        auto pic = std::make_unique<TPicture>();
        pic->SetPng(cell, keepAlpha ? 6 : 2);
        cells_.push_back(std::move(pic));
      } catch (const std::bad_alloc&) {
        // This cell is skipped; the later ones move up by one.
      }
    }
  }
}

const TPicture* TPNGCells::Cell(int row, int column) const {
  const long long n = static_cast<long long>(column - 1) * rows_ + row;
  if (n < 1 || n > kMaxCells || n > CellCount()) return nullptr;
  return cells_[static_cast<std::size_t>(n - 1)].get();
}
