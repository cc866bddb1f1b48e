#include "shell/layout.h"

#include <QDir>
#include <cmath>

LayoutValues& Layout() {
  static LayoutValues values;
  return values;
}

namespace {
struct LayoutRow {
  int minWidth, minHeight, width, height;
  const char* folder;
  int ticketFont, resultsFont;
};
// Indexed by LayoutIndex; tried from the largest down.
constexpr LayoutRow kRows[4] = {
    {800, 600, 800, 600, "FORM.A/", -14, -16},
    {1024, 768, 1024, 768, "FORM.B/", -19, -21},
    {1200, 900, 1200, 900, "FORM.C/", -22, -24},
    {1280, 1024, 1280, 1024, "FORM.D/", -24, -27},
};
}  // namespace

bool ChooseLayout(const std::vector<platform::MonitorInfo>& monitors, LayoutValues& v) {
  v.LayoutWidth = v.LayoutHeight = v.LayoutOriginX = v.LayoutOriginY = 0;
  v.LayoutIndex = 0;
  v.LayoutFolder.clear();

  platform::MonitorInfo m;
  if (!monitors.empty()) {
    m = monitors.front();
    if (monitors.size() > 1) {
      for (const auto& candidate : monitors) {
        if (candidate.primary) {
          m = candidate;
          break;
        }
      }
    }
  }
  v.MonitorLeft = m.left;
  v.MonitorTop = m.top;
  v.MonitorWidth = m.width;
  v.MonitorHeight = m.height;

  for (int i = 3; i >= 0; --i) {
    const LayoutRow& r = kRows[i];
    if (v.MonitorWidth >= r.minWidth && v.MonitorHeight >= r.minHeight) {
      v.LayoutWidth = r.width;
      v.LayoutHeight = r.height;
      // C++ integer division truncates toward zero, as the layout rule asks.
      v.LayoutOriginX = v.MonitorLeft + v.MonitorWidth / 2 - v.LayoutWidth / 2;
      v.LayoutOriginY = v.MonitorTop + v.MonitorHeight / 2 - v.LayoutHeight / 2;
      v.LayoutIndex = static_cast<uint8_t>(i);
      v.LayoutFolder = QString::fromLatin1(r.folder);
      v.TicketFontHeight = r.ticketFont;
      v.ResultsFontHeight = r.resultsFont;
      return true;
    }
  }
  return false;
}

int32_t RoundHalfEven(double x) { return static_cast<int32_t>(std::nearbyint(x)); }

int32_t R(double d) { return RoundHalfEven(d * Layout().LayoutScale); }

QString ProgramFolderRule(const QString& programPath, QChar separator) {
  // Everything up to and including the last separator.
  const qsizetype cut = programPath.lastIndexOf(separator);
  return cut >= 0 ? programPath.left(cut + 1) : QString();
}

QString LayoutFile(const QString& name) {
  return Layout().ProgramFolder + Layout().LayoutFolder + name;
}
