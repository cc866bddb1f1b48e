/*
 * Holds the process-wide layout values and fills them: ChooseLayout takes the primary monitor and
 * the largest table row it holds, centred on that monitor. R and LayoutFile read those values, so
 * Layout() must be filled before they are used.
 */
#include "shell/layout.h"

#include "shell/layout_table.h"

#include <QDir>
#include <cmath>
#include <iterator>

LayoutValues& Layout() {
  static LayoutValues values;
  return values;
}

bool ChooseLayout(const std::vector<platform::MonitorInfo>& monitors, LayoutValues& v) {
  // Cleared first so a failed choice leaves no stale layout behind; the two font heights are not
  // cleared here.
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

  // The largest layout the monitor holds.
  for (int i = static_cast<int>(std::size(kLayoutRows)) - 1; i >= 0; --i) {
    const LayoutRow& r = kLayoutRows[i];
    if (v.MonitorWidth >= r.width && v.MonitorHeight >= r.height) {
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

// nearbyint uses the current rounding mode, which by default rounds to nearest with ties to even:
// 2.5 gives 2 and 3.5 gives 4.
int32_t RoundHalfEven(double x) { return static_cast<int32_t>(std::nearbyint(x)); }

int32_t R(double d) { return RoundHalfEven(d * Layout().LayoutScale); }

QString ProgramFolderRule(const QString& programPath, QChar separator) {
  // Everything up to and including the last separator.
  const qsizetype cut = programPath.lastIndexOf(separator);
  return cut >= 0 ? programPath.left(cut + 1) : QString();
}

QString LayoutFile(const QString& name) { return Layout().ProgramFolder + Layout().LayoutFolder + name; }
