/*
 * Checks the layout choice and its helpers. ChooseLayout takes the primary monitor, or the first
 * one when none is primary, and picks the first of the 1280x1024, 1200x900, 1024x768 and 800x600
 * layouts that the monitor meets in both width and height. It centres that layout on the monitor
 * and fills LayoutValues with its sizes, index, folder and font heights, or clears them all when
 * none fits. Also covered are half-even rounding of design units through the shared
 * Layout().LayoutScale, the program folder taken from a path, and how Qt keys map to the key codes
 * the screens use.
 */
#include <gtest/gtest.h>

#include "shell/keys.h"
#include "shell/layout.h"

namespace {

// Holds the monitor size, whether a layout is accepted, the expected layout size, index and
// folder, and the two font heights as ChooseLayout stores them.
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

// 1280x960 is too short for 1280x1024, so it takes 1200x900. 1366x768 takes 1024x768. 800x599 and
// 799x600 each miss the smallest layout by one pixel, so they are refused with zeros and an empty
// folder.
INSTANTIATE_TEST_SUITE_P(Monitors, ChooseLayoutTest,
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
  // (1920−1280)/2 = 320 and (1080−1024)/2 = 28.
  EXPECT_EQ(v.LayoutOriginX, 320);
  EXPECT_EQ(v.LayoutOriginY, 28);
}

TEST(ChooseLayout, OddSizesTruncateWhenHalved) {
  LayoutValues v;
  ASSERT_TRUE(ChooseLayout({{0, 0, 1025, 769, true}}, v));
  EXPECT_EQ(v.LayoutOriginX, 0);  // 1025 div 2 - 1024 div 2 = 512 - 512
  EXPECT_EQ(v.LayoutOriginY, 0);
  ASSERT_TRUE(ChooseLayout({{-1281, 0, 1281, 1024, true}}, v));
  // Each width is halved on its own: −1281 + 1281 div 2 − 1280 div 2 = −1281 + 640 − 640.
  EXPECT_EQ(v.LayoutOriginX, -1281 + 640 - 640);
}

TEST(ChooseLayout, UsesThePrimaryMonitorWhenThereAreSeveral) {
  LayoutValues v;
  // The primary one is the second monitor, so its left edge of 800 and its 1280x1024 size decide
  // the layout.
  ASSERT_TRUE(ChooseLayout({{0, 0, 800, 600, false}, {800, 0, 1280, 1024, true}}, v));
  EXPECT_EQ(v.MonitorLeft, 800);
  EXPECT_EQ(v.LayoutIndex, 3);
  EXPECT_EQ(v.LayoutOriginX, 800);
}

TEST(ChooseLayout, TakesMonitorZeroWhenNoneIsPrimary) {
  LayoutValues v;
  // With no primary monitor, the first in the list (1024x768, index 1) is used, not the larger
  // one.
  ASSERT_TRUE(ChooseLayout({{0, 0, 1024, 768, false}, {1024, 0, 1280, 1024, false}}, v));
  EXPECT_EQ(v.MonitorLeft, 0);
  EXPECT_EQ(v.LayoutIndex, 1);
}

TEST(ChooseLayout, RefusalClearsValuesLeftFromBefore) {
  LayoutValues v;
  ASSERT_TRUE(ChooseLayout({{0, 0, 1280, 1024, true}}, v));
  // The refusal resets the fields instead of leaving the earlier 1280x1024 values behind.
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
  // Layout() is shared state, and R scales by LayoutScale before rounding half to even. 25·1.28 =
  // 32.0 and 3·1.28 = 3.84, which gives 4. 5·1.5 = 7.5 gives 8 and 3·1.5 = 4.5 gives 4. The scale
  // is reset to 1.0 afterwards so that later tests see the default.
  Layout().LayoutScale = 1.28;
  EXPECT_EQ(R(25), 32);  // 32.0
  EXPECT_EQ(R(100), 128);
  EXPECT_EQ(R(3), 4);  // 3.84
  Layout().LayoutScale = 1.5;
  EXPECT_EQ(R(5), 8);  // 7.5 -> 8 (even)
  EXPECT_EQ(R(3), 4);  // 4.5 -> 4 (even)
  Layout().LayoutScale = 1.0;
}

TEST(ProgramFolder, EndsInTheSeparator) {
  const QChar sep = QLatin1Char('/');
  // The folder is everything up to and including the last separator. A bare name with no separator
  // gives an empty QString.
  EXPECT_EQ(ProgramFolderRule(QStringLiteral("/opt/brimvale/brimvale"), sep), QStringLiteral("/opt/brimvale/"));
  EXPECT_EQ(ProgramFolderRule(QStringLiteral("/brimvale"), sep), QStringLiteral("/"));
  EXPECT_EQ(ProgramFolderRule(QStringLiteral("brimvale"), sep), QString());
  const QChar bs = QLatin1Char('\\');
  EXPECT_EQ(ProgramFolderRule(QStringLiteral("C:\\Exam\\brimvale.exe"), bs), QStringLiteral("C:\\Exam\\"));
  EXPECT_EQ(ProgramFolderRule(QStringLiteral("C:\\brimvale.exe"), bs), QStringLiteral("C:\\"));
}

TEST(KeyCodes, MapQtKeysToTheCodesTheScreensUse) {
  // The codes follow Windows virtual-key numbers, so the keypad Enter gives the same 13 as Return,
  // while keypad 1 gives 97 instead of the digit's 49.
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

// Keys without a code in the plain table: punctuation by its US key, keys of
// other layouts by the US key at their place (X key code = scan code + 8),
// and the rest as "any key", never 0.
struct OtherKeyCase {
  // This is an int so that values outside Qt::Key, such as Cyrillic letters and 0, fit.
  int qtKey;
  Qt::KeyboardModifiers modifiers;
  quint32 scanCode;
  uint16_t code;
};

class OtherKeyCodes : public ::testing::TestWithParam<OtherKeyCase> {};

TEST_P(OtherKeyCodes, HaveACode) {
  const OtherKeyCase& c = GetParam();
  EXPECT_EQ(VirtualKeyFromQt(c.qtKey, c.modifiers, c.scanCode), c.code);
}

INSTANTIATE_TEST_SUITE_P(
    KeyCodes, OtherKeyCodes,
    ::testing::Values(OtherKeyCase{Qt::Key_Comma, {}, 59, 188}, OtherKeyCase{Qt::Key_Less, Qt::ShiftModifier, 59, 188},
                      OtherKeyCase{Qt::Key_Semicolon, {}, 47, 186}, OtherKeyCase{Qt::Key_Apostrophe, {}, 48, 222},
                      OtherKeyCase{Qt::Key_BracketLeft, {}, 34, 219}, OtherKeyCase{Qt::Key_QuoteLeft, {}, 49, 192},
                      OtherKeyCase{Qt::Key_Backslash, {}, 51, 220}, OtherKeyCase{Qt::Key_Equal, {}, 21, 187},
                      // Russian layout: С on the C key, Х on the [ key, Ё on the ` key.
                      OtherKeyCase{0x0421, {}, 54, 67}, OtherKeyCase{0x0425, {}, 34, 219},
                      OtherKeyCase{0x0401, Qt::ShiftModifier, 49, 192},
                      // Shifted digits keep the digit's code, as Windows gives it.
                      OtherKeyCase{Qt::Key_Exclam, Qt::ShiftModifier, 10, 49},
                      OtherKeyCase{Qt::Key_Asterisk, Qt::ShiftModifier, 17, 56},
                      OtherKeyCase{Qt::Key_Asterisk, Qt::KeypadModifier, 63, 106},
                      // No code and no place on the main block: any key.
                      OtherKeyCase{0x0421, {}, 0, 255}, OtherKeyCase{Qt::Key_Dead_Acute, {}, 0, 255},
                      OtherKeyCase{Qt::Key_unknown, {}, 0, 255}, OtherKeyCase{0, {}, 0, 255},
                      OtherKeyCase{Qt::Key_Launch0, {}, 148, 255}));

}  // namespace
