#include <gtest/gtest.h>

#include "shell/keys.h"
#include "shell/layout.h"

namespace {

struct LayoutCase {
  int width, height;
  bool accepted;
  int layoutWidth, layoutHeight, index;
  const char* folder;
  int ticketFont, resultsFont;
};

class ChooseLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ChooseLayoutTest, PicksTheFirstRowTheMonitorMeets) {
  const LayoutCase& c = GetParam();
  LayoutValues v;
  ASSERT_EQ(ChooseLayout({{0, 0, c.width, c.height, true}}, v), c.accepted);
  EXPECT_EQ(v.MonitorWidth, c.width);
  EXPECT_EQ(v.MonitorHeight, c.height);
  EXPECT_EQ(v.LayoutWidth, c.layoutWidth);
  EXPECT_EQ(v.LayoutHeight, c.layoutHeight);
  EXPECT_EQ(v.LayoutIndex, c.index);
  EXPECT_EQ(v.LayoutFolder.toStdString(), c.folder);
  if (c.accepted) {
    EXPECT_EQ(v.TicketFontHeight, c.ticketFont);
    EXPECT_EQ(v.ResultsFontHeight, c.resultsFont);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Monitors, ChooseLayoutTest,
    ::testing::Values(LayoutCase{1280, 1024, true, 1280, 1024, 3, "FORM.D/", -24, -27},
                      LayoutCase{1920, 1080, true, 1280, 1024, 3, "FORM.D/", -24, -27},
                      LayoutCase{1280, 960, true, 1200, 900, 2, "FORM.C/", -22, -24},
                      LayoutCase{1200, 900, true, 1200, 900, 2, "FORM.C/", -22, -24},
                      LayoutCase{1366, 768, true, 1024, 768, 1, "FORM.B/", -19, -21},
                      LayoutCase{1024, 768, true, 1024, 768, 1, "FORM.B/", -19, -21},
                      LayoutCase{1024, 600, true, 800, 600, 0, "FORM.A/", -14, -16},
                      LayoutCase{800, 600, true, 800, 600, 0, "FORM.A/", -14, -16},
                      LayoutCase{800, 599, false, 0, 0, 0, "", 0, 0},
                      LayoutCase{799, 600, false, 0, 0, 0, "", 0, 0},
                      LayoutCase{640, 480, false, 0, 0, 0, "", 0, 0}));

TEST(ChooseLayout, CentresTheLayoutOnTheMonitor) {
  LayoutValues v;
  ASSERT_TRUE(ChooseLayout({{0, 0, 1920, 1080, true}}, v));
  EXPECT_EQ(v.LayoutOriginX, 320);
  EXPECT_EQ(v.LayoutOriginY, 28);
}

TEST(ChooseLayout, OddSizesTruncateWhenHalved) {
  LayoutValues v;
  ASSERT_TRUE(ChooseLayout({{0, 0, 1025, 769, true}}, v));
  EXPECT_EQ(v.LayoutOriginX, 0);  // 1025 div 2 - 1024 div 2 = 512 - 512
  EXPECT_EQ(v.LayoutOriginY, 0);
  ASSERT_TRUE(ChooseLayout({{-1281, 0, 1281, 1024, true}}, v));
  EXPECT_EQ(v.LayoutOriginX, -1281 + 640 - 640);
}

TEST(ChooseLayout, UsesThePrimaryMonitorWhenThereAreSeveral) {
  LayoutValues v;
  ASSERT_TRUE(ChooseLayout({{0, 0, 800, 600, false}, {800, 0, 1280, 1024, true}}, v));
  EXPECT_EQ(v.MonitorLeft, 800);
  EXPECT_EQ(v.LayoutIndex, 3);
  EXPECT_EQ(v.LayoutOriginX, 800);
}

TEST(ChooseLayout, TakesMonitorZeroWhenNoneIsPrimary) {
  LayoutValues v;
  ASSERT_TRUE(ChooseLayout({{0, 0, 1024, 768, false}, {1024, 0, 1280, 1024, false}}, v));
  EXPECT_EQ(v.MonitorLeft, 0);
  EXPECT_EQ(v.LayoutIndex, 1);
}

TEST(ChooseLayout, RefusalClearsValuesLeftFromBefore) {
  LayoutValues v;
  ASSERT_TRUE(ChooseLayout({{0, 0, 1280, 1024, true}}, v));
  ASSERT_FALSE(ChooseLayout({{0, 0, 640, 480, true}}, v));
  EXPECT_EQ(v.LayoutWidth, 0);
  EXPECT_EQ(v.LayoutOriginX, 0);
  EXPECT_TRUE(v.LayoutFolder.isEmpty());
}

TEST(DesignUnits, RoundHalvesToEven) {
  EXPECT_EQ(RoundHalfEven(0.5), 0);
  EXPECT_EQ(RoundHalfEven(1.5), 2);
  EXPECT_EQ(RoundHalfEven(2.5), 2);
  EXPECT_EQ(RoundHalfEven(-0.5), 0);
  EXPECT_EQ(RoundHalfEven(-1.5), -2);
  EXPECT_EQ(RoundHalfEven(2.4999), 2);
  Layout().LayoutScale = 1.28;
  EXPECT_EQ(R(25), 32);   // 32.0
  EXPECT_EQ(R(100), 128);
  EXPECT_EQ(R(3), 4);     // 3.84
  Layout().LayoutScale = 1.5;
  EXPECT_EQ(R(5), 8);     // 7.5 -> 8 (even)
  EXPECT_EQ(R(3), 4);     // 4.5 -> 4 (even)
  Layout().LayoutScale = 1.0;
}

TEST(ProgramFolder, EndsInTheSeparator) {
  const QChar sep = QLatin1Char('/');
  EXPECT_EQ(ProgramFolderRule(QStringLiteral("/opt/brimvale/brimvale"), sep), QStringLiteral("/opt/brimvale/"));
  EXPECT_EQ(ProgramFolderRule(QStringLiteral("/brimvale"), sep), QStringLiteral("/"));
  EXPECT_EQ(ProgramFolderRule(QStringLiteral("brimvale"), sep), QString());
  const QChar bs = QLatin1Char('\\');
  EXPECT_EQ(ProgramFolderRule(QStringLiteral("C:\\Exam\\brimvale.exe"), bs), QStringLiteral("C:\\Exam\\"));
  EXPECT_EQ(ProgramFolderRule(QStringLiteral("C:\\brimvale.exe"), bs), QStringLiteral("C:\\"));
}

TEST(KeyCodes, MapQtKeysToTheCodesTheScreensUse) {
  EXPECT_EQ(VirtualKeyFromQt(Qt::Key_Return, {}), 13);
  EXPECT_EQ(VirtualKeyFromQt(Qt::Key_Enter, Qt::KeypadModifier), 13);
  EXPECT_EQ(VirtualKeyFromQt(Qt::Key_Escape, {}), 27);
  EXPECT_EQ(VirtualKeyFromQt(Qt::Key_Space, {}), 32);
  EXPECT_EQ(VirtualKeyFromQt(Qt::Key_Left, {}), 37);
  EXPECT_EQ(VirtualKeyFromQt(Qt::Key_Up, {}), 38);
  EXPECT_EQ(VirtualKeyFromQt(Qt::Key_Right, {}), 39);
  EXPECT_EQ(VirtualKeyFromQt(Qt::Key_Down, {}), 40);
  EXPECT_EQ(VirtualKeyFromQt(Qt::Key_1, {}), 49);
  EXPECT_EQ(VirtualKeyFromQt(Qt::Key_5, {}), 53);
  EXPECT_EQ(VirtualKeyFromQt(Qt::Key_C, Qt::ShiftModifier), 67);
  // Keypad digits are not the digits that pick an answer.
  EXPECT_EQ(VirtualKeyFromQt(Qt::Key_1, Qt::KeypadModifier), 97);
}

}  // namespace
