/*
 * Hands out one grid cell of the clip's picture as a new bitmap picture and converts cell sizes
 * from the picture's own pixels to logical pixels. The constructor hooks the picture's change
 * callback, so the mask colour is reset on every load. GetCell turns column and row into an index
 * for GetCellByIndex, which copies or flattens the region, clears mask-coloured pixels when
 * masked, and tags the cell with the source's pixel ratio.
 */
#include "assets/picclip.h"

#include <QPainter>
#include <cmath>

TPicClip::TPicClip(QObject* parent) : QObject(parent) {
  picture_.SetOnChange([this] {
    maskColor_ = picture_.Kind() == PictureKind::Bitmap ? picture_.TransparentColor() : QColor(128, 128, 0);
  });
}

namespace {
int LogicalOf(int pixels, double ratio) {
  // Example: 48 pixels at ratio 2.0 give 24 logical pixels; lround sends halves away from zero.
  return ratio == 1.0 ? pixels : static_cast<int>(std::lround(pixels / ratio));
}
}  // namespace

int TPicClip::CellWidth() const { return LogicalOf(CellPixelWidth(), picture_.Ratio()); }
int TPicClip::CellHeight() const { return LogicalOf(CellPixelHeight(), picture_.Ratio()); }

bool TPicClip::GetCell(int col, int row, TPicture& out) const {
  if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return false;
  return GetCellByIndex(row * cols_ + col, out);
}

bool TPicClip::GetCellByIndex(int index, TPicture& out) const {
  if (picture_.IsEmpty() || index < 0 || index >= CellCount()) return false;
  const int cw = CellPixelWidth(), ch = CellPixelHeight();
  if (cw <= 0 || ch <= 0) return false;
  // Example: with cols_ 4, index 6 starts at x = 2 * cw, y = 1 * ch.
  const int x = (index % cols_) * cw;
  const int y = (index / cols_) * ch;
  QImage cell;
  if (picture_.Kind() == PictureKind::Bitmap) {
    cell = picture_.Image().copy(x, y, cw, ch).convertToFormat(QImage::Format_RGB32);
  } else {
    // A PNG picture is flattened onto silver.
    cell = QImage(cw, ch, QImage::Format_RGB32);
    cell.fill(QColor(192, 192, 192));
    QPainter p(&cell);
    // Pixel for pixel, whatever the picture's ratio.
    p.drawImage(QRect(0, 0, cw, ch), picture_.Image(), QRect(x, y, cw, ch));
  }
  if (cell.isNull()) return false;
  if (masked_) {
    cell = cell.convertToFormat(QImage::Format_ARGB32);
    // Only RGB is compared, so an opaque pixel of the mask colour still matches.
    const QRgb key = maskColor_.rgb() & 0x00FFFFFFu;
    for (int i = 0; i < cell.height(); ++i) {
      auto* line = reinterpret_cast<QRgb*>(cell.scanLine(i));
      for (int j = 0; j < cell.width(); ++j)
        if ((line[j] & 0x00FFFFFFu) == key) line[j] = 0;
    }
  }
  // Keeps the cell's logical size equal to CellWidth and CellHeight.
  cell.setDevicePixelRatio(picture_.Ratio());
  out.SetBitmap(cell);
  return true;
}
