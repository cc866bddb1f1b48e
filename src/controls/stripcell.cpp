/*
 * Gives the image the strip's cell, or null without a strip; a null image does nothing.
 */
#include "controls/stripcell.h"

#include "assets/pngcells.h"
#include "controls/image.h"

void ShowStripCell(TImage* image, const TPNGCells* strip, int row, int column) {
  if (image == nullptr) return;
  image->SetPicture(strip != nullptr ? strip->Cell(row, column) : nullptr);
}
