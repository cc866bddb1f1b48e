#pragma once
// Dense monitors. The layouts are exact in pixels and the largest is
// 1280x1024, which on a 2560x1440 or 3840x2160 monitor is a small island in
// the middle. So before anything else the program picks a scale factor f:
// the whole toolkit then works in logical pixels (device pixels / f), the
// layout choice runs unchanged on the logical monitor, and the pictures of
// the largest layout come from a copy of its folder drawn f times denser.
#include <QString>
#include <optional>
#include <vector>

#include "platform/services.h"

struct ScaleFactor {
  int num = 1, den = 1;
  double Value() const { return static_cast<double>(num) / den; }
  // The folder of pictures drawn for this factor, beside the layout's
  // folder: "FORM.D/" becomes "FORM.D@2x/". Empty for 1.
  QString DenseFolder(const QString& layoutFolder) const;
  friend bool operator==(const ScaleFactor& a, const ScaleFactor& b) { return a.num * b.den == b.num * a.den; }
};

// The factors with pictures of their own, from 1 up. Each costs build time
// and program-folder size (its pictures grow with f squared), so only the
// monitors schools meet get one:
//   4/3  2560x1440, 2560x1600 and the 1440-high wide monitors
//   3/2  2880x1800, 3000x2000 and similar laptop panels
//   2    3840x2160, 3840x2400, 4096x2160
//   8/3  5120x2880
// Larger monitors take 8/3.
const std::vector<ScaleFactor>& ScaleFactors();

// The largest listed factor that leaves the monitor (device pixels) at
// least 1920x1080 logical pixels, or at least 1280x1024 when the monitor is
// not wide (4:3 or narrower). A 1920x1080 monitor and everything smaller
// keeps 1.
ScaleFactor ChooseScaleFactor(int width, int height);

// The factor whose pictures suit a device pixel ratio that the toolkit was
// told to use from outside (its own scale variables): the listed factor
// equal to it, else the next larger one (drawn a little smaller, still
// sharp), else the largest. 1 for ratios up to 1.
ScaleFactor PictureFactorFor(double ratio);

// Whether the environment already tells the toolkit how to scale
// (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS): an operator's explicit choice,
// which the program leaves alone, taking the pictures that suit the ratio
// the toolkit then uses.
bool ScaleForcedByEnvironment();

// The factor for the primary monitor's size in device pixels: 1 when the
// environment decides, or when there is no monitor to measure (the
// toolkit then reports what is wrong with the display, as it always has).
ScaleFactor ToolkitScaleFor(const std::optional<platform::MonitorInfo>& primary);

// Sets the toolkit's scale for the application object still to be created:
// f exactly, no rounding, and no scaling of its own from the monitor's
// reported dots per inch. The toolkit reads it once: the scale stays for
// the whole run.
void SetToolkitScale(ScaleFactor f);

// Puts the toolkit's scale variables back as they were before
// SetToolkitScale, for a fresh start of the program that chooses its scale
// again (and must not take the old one for an operator's choice).
void RestoreScaleEnvironment();

// A running program's toolkit scale is `current`, and the primary monitor
// is now width x height device pixels: the scale a fresh start would take
// there, when it differs from `current` and that start would find a layout
// (a monitor too small for any keeps the running program as it is).
// Nothing when the program can go on with its scale.
std::optional<ScaleFactor> ScaleForNewMonitor(ScaleFactor current, int width, int height);

// Once the application object exists: device pixels per logical pixel on
// the primary monitor (1 without one).
double ToolkitPixelRatio();
