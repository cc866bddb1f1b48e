#pragma once
// How every screen shows a cell of a sprite strip on an image control.
class TImage;
class TPNGCells;

// Shows a copy of the strip's cell (row, column), both counted from 1. When
// there is no such cell (a strip that failed to load, was never cut, or lost
// a cell while being cut) the image is cleared, so a button never goes on
// showing the picture of another state.
void ShowStripCell(TImage* image, const TPNGCells* strip, int row, int column = 1);
