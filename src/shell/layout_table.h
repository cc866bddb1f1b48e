#pragma once
// The layout table (src/shell/layouts.txt) as the program reads it: the
// build generates the rows from that file, which the picture build and the
// end-to-end tests read as well.
#include <cstddef>

// A layout: the folder of its pictures, its size in pixels (also the least
// monitor it fits), the size of a design unit, and its font heights.
struct LayoutRow {
  const char* folder;  // "FORM.A/"
  int width, height;
  double scale;  // width / 800
  int ticketFont, resultsFont;
};

// A factor above 1 with pictures of its own (num/den = value), in the
// largest layout's folder name plus suffix.
struct DenseRow {
  int num, den;
  double value;
  const char* suffix;  // "@2x"
};

#include "shell/layout_table.inc"

// The design area is 800 units wide on every layout.
inline constexpr int kDesignWidth = 800;

namespace layout_table_checks {
constexpr bool RowsAgree() {
  for (const LayoutRow& r : kLayoutRows)
    if (r.scale != static_cast<double>(r.width) / kDesignWidth) return false;
  for (const DenseRow& d : kDenseRows)
    if (d.value != static_cast<double>(d.num) / d.den) return false;
  return true;
}
static_assert(RowsAgree(), "layouts.txt: a scale or a dense value that is not its fraction");
}  // namespace layout_table_checks
