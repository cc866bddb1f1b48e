// The scale factor of dense monitors: picked from the monitor's size, it
// leaves a logical monitor on which the layout choice runs unchanged, and
// names the folder of pictures drawn for it.
#include <gtest/gtest.h>

#include <QByteArray>
#include <string>

#include "shell/display_scale.h"
#include "shell/layout.h"
#include "shell/layout_pictures.h"

namespace {

struct MonitorCase {
  int width, height;
  int num, den;        // the factor
  const char* folder;  // the layout of the logical monitor ("" too small)
  const char* dense;   // its dense picture folder ("" none)
};

void PrintTo(const MonitorCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class ScaleFactorTest : public ::testing::TestWithParam<MonitorCase> {};

TEST_P(ScaleFactorTest, LeavesALogicalMonitorThatTheLayoutChoiceTakesAsItIs) {
  const MonitorCase& c = GetParam();
  const ScaleFactor f = ChooseScaleFactor(c.width, c.height);
  EXPECT_EQ(f.num * c.den, c.num * f.den) << "got " << f.num << "/" << f.den;
  // The toolkit divides the monitor by f.
  const int lw = c.width * f.den / f.num, lh = c.height * f.den / f.num;
  LayoutValues v;
  EXPECT_EQ(ChooseLayout({{0, 0, lw, lh, true}}, v), c.folder[0] != '\0');
  EXPECT_EQ(v.LayoutFolder.toStdString(), c.folder);
  UseDensePictures(v, f);
  EXPECT_EQ(v.DenseLayoutFolder.toStdString(), c.dense);
  EXPECT_DOUBLE_EQ(v.DenseRatio, c.dense[0] != '\0' ? f.Value() : 1.0);
}

INSTANTIATE_TEST_SUITE_P(Monitors, ScaleFactorTest,
                         ::testing::Values(
                             // Too small: no factor, and the too-small warning as before.
                             MonitorCase{640, 480, 1, 1, "", ""}, MonitorCase{799, 600, 1, 1, "", ""},
                             // Up to 1920x1200 nothing changes.
                             MonitorCase{800, 600, 1, 1, "FORM.A/", ""}, MonitorCase{1366, 768, 1, 1, "FORM.B/", ""},
                             MonitorCase{1280, 1024, 1, 1, "FORM.D/", ""}, MonitorCase{1920, 1080, 1, 1, "FORM.D/", ""},
                             MonitorCase{1920, 1200, 1, 1, "FORM.D/", ""},
                             MonitorCase{1600, 1200, 1, 1, "FORM.D/", ""},  // 4:3, 4/3 would leave 1200x900
                             MonitorCase{2559, 1440, 1, 1, "FORM.D/", ""},  // a pixel short of 1920 logical
                             MonitorCase{2560, 1080, 1, 1, "FORM.D/", ""},  // wide, but only 1080 high
                             MonitorCase{1080, 1920, 1, 1, "FORM.B/", ""},  // portrait
                             // Dense wide monitors: at least 1920x1080 logical.
                             MonitorCase{2560, 1440, 4, 3, "FORM.D/", "FORM.D@1.33x/"},
                             MonitorCase{2560, 1600, 4, 3, "FORM.D/", "FORM.D@1.33x/"},
                             MonitorCase{3440, 1440, 4, 3, "FORM.D/", "FORM.D@1.33x/"},
                             MonitorCase{2880, 1800, 3, 2, "FORM.D/", "FORM.D@1.5x/"},
                             MonitorCase{3840, 2160, 2, 1, "FORM.D/", "FORM.D@2x/"},
                             MonitorCase{3840, 2400, 2, 1, "FORM.D/", "FORM.D@2x/"},
                             MonitorCase{5120, 2880, 8, 3, "FORM.D/", "FORM.D@2.67x/"},
                             MonitorCase{7680, 4320, 8, 3, "FORM.D/", "FORM.D@2.67x/"},  // the largest listed
                             // Dense 4:3 and 5:4 monitors: at least 1280x1024 logical.
                             MonitorCase{2048, 1536, 3, 2, "FORM.D/", "FORM.D@1.5x/"},
                             MonitorCase{2560, 2048, 2, 1, "FORM.D/", "FORM.D@2x/"}));

TEST(PictureFactor, SuitsARatioSetFromOutside) {
  struct Case {
    double ratio;
    int num, den;
  };
  const Case cases[] = {{0.5, 1, 1},  {1.0, 1, 1}, {1.25, 4, 3}, {4.0 / 3, 4, 3}, {1.5, 3, 2},
                        {1.75, 2, 1}, {2.0, 2, 1}, {2.5, 8, 3},  {8.0 / 3, 8, 3}, {3.0, 8, 3}};
  for (const Case& c : cases) {
    const ScaleFactor f = PictureFactorFor(c.ratio);
    EXPECT_EQ(f.num * c.den, c.num * f.den) << c.ratio << " gave " << f.num << "/" << f.den;
  }
}

// The environment's own scale wins over the monitor; no display, no factor.
TEST(ToolkitScale, LeavesAForcedScaleAloneAndNeedsAMonitor) {
  const QByteArray saved = qgetenv("QT_SCALE_FACTOR"), savedScreens = qgetenv("QT_SCREEN_SCALE_FACTORS");
  qunsetenv("QT_SCALE_FACTOR");
  qunsetenv("QT_SCREEN_SCALE_FACTORS");
  const platform::MonitorInfo uhd{0, 0, 3840, 2160, true};
  EXPECT_EQ(ToolkitScaleFor(uhd), (ScaleFactor{2, 1}));
  EXPECT_EQ(ToolkitScaleFor(std::nullopt), (ScaleFactor{1, 1}));
  qputenv("QT_SCALE_FACTOR", "1.25");
  EXPECT_EQ(ToolkitScaleFor(uhd), (ScaleFactor{1, 1}));
  qunsetenv("QT_SCALE_FACTOR");
  qputenv("QT_SCREEN_SCALE_FACTORS", "HDMI-1=1.5");
  EXPECT_EQ(ToolkitScaleFor(uhd), (ScaleFactor{1, 1}));
  if (saved.isNull())
    qunsetenv("QT_SCALE_FACTOR");
  else
    qputenv("QT_SCALE_FACTOR", saved);
  if (savedScreens.isNull())
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
  else
    qputenv("QT_SCREEN_SCALE_FACTORS", savedScreens);
}

}  // namespace

// A monitor changed under a running program: the scale a fresh start would
// take there, when it differs and that start would find a layout.
TEST(ScaleForNewMonitor, NamesTheFreshStartsScaleOnlyWhenItDiffersAndALayoutFits) {
  struct Case {
    int curNum, curDen, width, height;
    int num, den;  // 0: the running scale stays
  };
  const Case cases[] = {
      {1, 1, 3840, 2160, 2, 1},                          // grown to a dense monitor
      {2, 1, 1280, 1024, 1, 1},                          // shrunk back
      {4, 3, 3840, 2160, 2, 1},                          // from one dense factor to another
      {2, 1, 800, 600, 1, 1},                            // the smallest layout still fits
      {1, 1, 1920, 1080, 0, 0},                          // the same scale
      {2, 1, 3840, 2400, 0, 0}, {2, 1, 640, 480, 0, 0},  // too small for any layout at any scale
      {2, 1, 799, 600, 0, 0},
  };
  for (const Case& c : cases) {
    const std::optional<ScaleFactor> f = ScaleForNewMonitor({c.curNum, c.curDen}, c.width, c.height);
    const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) + " from " +
                             std::to_string(c.curNum) + "/" + std::to_string(c.curDen);
    ASSERT_EQ(f.has_value(), c.num != 0) << what;
    if (f) {
      EXPECT_EQ(f->num * c.den, c.num * f->den) << what << " gave " << f->num << "/" << f->den;
    }
  }
}
