/*
 * Picks a toolkit scale factor from the primary monitor's size, sets the toolkit's scale variables
 * to it and can put them back, and names the denser picture folder for a factor. ScaleFactors
 * holds 1 followed by each kDenseRows entry; ChooseScaleFactor and PictureFactorFor both search
 * that list. SetToolkitScale must run before the application object exists, and
 * RestoreScaleEnvironment undoes it from the values saved then.
 */
#include "shell/display_scale.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>
#include <QtGlobal>

#include "shell/layout.h"
#include "shell/layout_table.h"

namespace {
// The scale variables as they were before SetToolkitScale changed them.
struct SavedVariable {
  // saved tells whether the first value was captured, set whether the variable existed then.
  bool saved = false, set = false;
  QByteArray value;
};
SavedVariable g_enableScaling, g_scaleFactor;

void Save(SavedVariable& s, const char* name) {
  // Only the first Save counts, so a repeated SetToolkitScale cannot record its own value as the
  // original.
  if (s.saved) return;
  s = {true, qEnvironmentVariableIsSet(name), qgetenv(name)};
}
void Restore(SavedVariable& s, const char* name) {
  if (!s.saved) return;
  if (s.set)
    qputenv(name, s.value);
  else
    qunsetenv(name);
  // Cleared so that a later Save captures afresh.
  s = {};
}

// The logical monitor w/f x h/f holds at least minW x minH, in whole
// numbers: w * den >= minW * num.
bool Holds(long long w, long long h, const ScaleFactor& f, long long minW, long long minH) {
  // For 2560x1440 at 4/3: 2560*3 = 7680 >= 1920*4 = 7680 and 1440*3 = 4320 >= 1080*4 = 4320, so it
  // holds.
  return w * f.den >= minW * f.num && h * f.den >= minH * f.num;
}
}  // namespace

QString ScaleFactor::DenseFolder(const QString& layoutFolder) const {
  for (const DenseRow& l : kDenseRows) {
    // Equality cross-multiplies, so 4/2 matches a 2/1 row; a factor matching no row gives an empty
    // string.
    if (!(ScaleFactor{l.num, l.den} == *this)) continue;
    QString base = layoutFolder;
    // A trailing slash is moved past the suffix: "FORM.D/" becomes "FORM.D" + suffix + "/".
    const bool slash = base.endsWith(QLatin1Char('/'));
    if (slash) base.chop(1);
    return base + QLatin1String(l.suffix) + (slash ? QStringLiteral("/") : QString());
  }
  return {};
}

const std::vector<ScaleFactor>& ScaleFactors() {
  static const std::vector<ScaleFactor> list = [] {
    std::vector<ScaleFactor> v{ScaleFactor{}};
    for (const DenseRow& l : kDenseRows) v.push_back({l.num, l.den});
    return v;
  }();
  return list;
}

ScaleFactor ChooseScaleFactor(int width, int height) {
  // Wide means the aspect exceeds 4:3; 1280x1024 gives 3840 > 4096, false.
  const bool wide = 3LL * width > 4LL * height;
  const long long minW = wide ? 1920 : 1280, minH = wide ? 1080 : 1024;
  ScaleFactor best;
  for (const ScaleFactor& f : ScaleFactors())
    if (Holds(width, height, f, minW, minH) && f.Value() > best.Value()) best = f;
  return best;
}

ScaleFactor PictureFactorFor(double ratio) {
  const std::vector<ScaleFactor>& list = ScaleFactors();
  // Ratios up to 1, or NaN, give 1; the epsilon absorbs floating error.
  if (!(ratio > 1.0 + 1e-6)) return list.front();
  for (const ScaleFactor& f : list)
    if (f.Value() >= ratio - 1e-6) return f;
  return list.back();
}

bool ScaleForcedByEnvironment() {
  return !qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR") || !qEnvironmentVariableIsEmpty("QT_SCREEN_SCALE_FACTORS");
}

void SetToolkitScale(ScaleFactor f) {
  // The monitor's reported DPI must not add a factor of its own: the
  // layouts count device pixels, or logical pixels of exactly f.
  Save(g_enableScaling, "QT_ENABLE_HIGHDPI_SCALING");
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  if (f.Value() > 1.0) {
    Save(g_scaleFactor, "QT_SCALE_FACTOR");
    // Seventeen significant digits let 4/3 round-trip exactly.
    qputenv("QT_SCALE_FACTOR", QByteArray::number(f.Value(), 'g', 17));
  }
}

void RestoreScaleEnvironment() {
  Restore(g_enableScaling, "QT_ENABLE_HIGHDPI_SCALING");
  Restore(g_scaleFactor, "QT_SCALE_FACTOR");
}

std::optional<ScaleFactor> ScaleForNewMonitor(ScaleFactor current, int width, int height) {
  const ScaleFactor f = ChooseScaleFactor(width, height);
  if (f == current) return std::nullopt;
  // The logical monitor the toolkit would make of it.
  LayoutValues v;
  // The logical size, e.g. 2560x1440 at 4/3 gives 1920x1080.
  if (!ChooseLayout({{0, 0, static_cast<int>(static_cast<long long>(width) * f.den / f.num),
                      static_cast<int>(static_cast<long long>(height) * f.den / f.num), true}},
                    v))
    return std::nullopt;
  return f;
}

ScaleFactor ToolkitScaleFor(const std::optional<platform::MonitorInfo>& primary) {
  if (ScaleForcedByEnvironment() || !primary) return {};
  return ChooseScaleFactor(primary->width, primary->height);
}

double ToolkitPixelRatio() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->devicePixelRatio() : 1.0;
}
