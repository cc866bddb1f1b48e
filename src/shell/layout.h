#pragma once
// Layout values: set once at start-up from the primary monitor, read-only
// afterwards. Every screen places its controls from these.
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/services.h"
#include "shell/layout_table.h"

struct LayoutValues {
  QString ProgramFolder;  // ends in the native separator
  int32_t MonitorLeft = 0, MonitorTop = 0, MonitorWidth = 0, MonitorHeight = 0;
  int32_t LayoutWidth = 0, LayoutHeight = 0;
  int32_t LayoutOriginX = 0, LayoutOriginY = 0;
  double LayoutScale = 0.0;
  QString LayoutFolder;  // "FORM.A/" … "FORM.D/"
  uint8_t LayoutIndex = 0;
  int32_t TicketFontHeight = 0;  // negative: character height in pixels
  int32_t ResultsFontHeight = 0;
  // On a dense monitor, the folder beside LayoutFolder with the same
  // pictures drawn DenseRatio times denser ("FORM.D@2x/"); empty otherwise.
  QString DenseLayoutFolder;
  double DenseRatio = 1.0;

  // The design area is taller than 4:3 (the 1280x1024 layout: 800x640
  // units), where some pictures are drawn to fit the extra height.
  bool TallDesignArea() const { return int64_t{LayoutHeight} * 4 > int64_t{LayoutWidth} * 3; }
  // The LayoutScale of the chosen layout: design units become pixels in
  // its proportion to the design's width.
  double DesignScale() const { return static_cast<double>(LayoutWidth) / kDesignWidth; }
};

// The process-wide values. Tests set them directly.
LayoutValues& Layout();

// Picks the monitor (first flagged primary, else monitor 0) and the layout
// row; fills everything but ProgramFolder and LayoutScale. false when the
// monitor is below 800x600 (the values then stay cleared).
bool ChooseLayout(const std::vector<platform::MonitorInfo>& monitors, LayoutValues& v);

// Design units to pixels: d * LayoutScale, halves to even.
int32_t R(double d);
int32_t RoundHalfEven(double x);

// Folder part of a program path, ending in separator (see ProgramFolderRule).
QString ProgramFolderRule(const QString& programPath, QChar separator);

// ProgramFolder + LayoutFolder + name.
QString LayoutFile(const QString& name);
