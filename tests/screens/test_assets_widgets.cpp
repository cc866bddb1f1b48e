// The image button and the picture clip, as real widgets.
#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "assets/picclip.h"
#include "assets/picturefile.h"
#include "controls/imagemouse.h"

namespace {

// Each test gets a fresh 200 x 200 top window with the button at 50..89 by 50..79 and tag 7. It is
// shown and exposed before any pointer move, because the crossing signals come from real pointer
// events.
struct Window {
  Window() {
    top.resize(200, 200);
    button = new TImageMouse(&top);
    button->setGeometry(50, 50, 40, 30);
    button->SetTag(7);
    top.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&top));
    // Parks the pointer at (5, 5), off the button, so the first move onto it in a test is a real
    // crossing.
    QTest::mouseMove(&top, QPoint(5, 5));
  }
  QWidget top;
  TImageMouse* button;
};

TEST(ImageMouse, EnterAndLeaveAreReportedWhileEnabled) {
  Window w;
  QSignalSpy enter(w.button, &TImage::MouseEnter), leave(w.button, &TImage::MouseLeave);
  // (60, 60) lies inside the button and (150, 150) outside it, so exactly one enter and one leave
  // are expected.
  QTest::mouseMove(&w.top, QPoint(60, 60));
  QTest::mouseMove(&w.top, QPoint(150, 150));
  ASSERT_EQ(enter.count(), 1);
  ASSERT_EQ(leave.count(), 1);
  // The signal's first argument is the button itself, so one slot can tell which control was
  // crossed.
  EXPECT_EQ(enter.at(0).at(0).value<TImage*>(), w.button);
  EXPECT_EQ(w.button->property("Tag").toInt(), 7);
}

TEST(ImageMouse, ADisabledButtonReportsNeither) {
  Window w;
  w.button->setEnabled(false);
  QSignalSpy enter(w.button, &TImage::MouseEnter), leave(w.button, &TImage::MouseLeave);
  QTest::mouseMove(&w.top, QPoint(60, 60));
  QTest::mouseMove(&w.top, QPoint(150, 150));
  EXPECT_EQ(enter.count(), 0);
  EXPECT_EQ(leave.count(), 0);
  // Enabled again, it reports as before.
  w.button->setEnabled(true);
  // The spy kept its zero count from the disabled moves; the pointer was left at (150, 150), so
  // this one move in makes it 1.
  QTest::mouseMove(&w.top, QPoint(60, 60));
  EXPECT_EQ(enter.count(), 1);
}

TEST(ImageMouse, ButtonsAndPositionReachTheScreen) {
  Window w;
  QSignalSpy down(w.button, &TImage::MouseDown), up(w.button, &TImage::MouseUp), click(w.button, &TImage::Click);
  // (3, 4) is in the button's own coordinates; MouseDown carries the mouse button at index 1 and
  // x, y at indices 3 and 4.
  QTest::mouseClick(w.button, Qt::LeftButton, {}, QPoint(3, 4));
  ASSERT_EQ(down.count(), 1);
  EXPECT_EQ(down.at(0).at(1).value<Qt::MouseButton>(), Qt::LeftButton);
  EXPECT_EQ(down.at(0).at(3).toInt(), 3);
  EXPECT_EQ(down.at(0).at(4).toInt(), 4);
  EXPECT_EQ(up.count(), 1);
  EXPECT_EQ(click.count(), 1);
  QTest::mouseClick(w.button, Qt::RightButton, {}, QPoint(3, 4));
  EXPECT_EQ(down.count(), 2);
  EXPECT_EQ(down.at(1).at(1).value<Qt::MouseButton>(), Qt::RightButton);
  EXPECT_EQ(click.count(), 1);  // only the left button clicks
}

// 13 cells of 4 x 6; cell i has red = 10 * i, and the bottom-left pixel
// (the bitmap's transparent colour) is (1, 2, 3).
QImage DigitStrip() {
  QImage img(52, 6, QImage::Format_RGB32);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 52; ++x) img.setPixel(x, y, qRgb(10 * (x / 4), y, 50));
  img.setPixel(0, 5, qRgb(1, 2, 3));
  img.setPixel(9, 0, qRgb(1, 2, 3));  // a key-coloured pixel in cell 2
  return img;
}

TEST(PicClip, BitmapCellsAreCopiesWithTheBottomLeftColourMasked) {
  QTemporaryDir dir;
  const QString path = dir.filePath("DIGTM.BPF");
  ASSERT_TRUE(SaveImageAsPictureFile(DigitStrip(), path, PictureKind::Bitmap));
  TPicClip clip;
  clip.SetCols(13);
  clip.SetRows(1);
  ASSERT_TRUE(LoadPictureFile(clip.Picture(), path, PictureKey));
  // The mask colour is read from the bottom-left pixel, (0, 5).
  EXPECT_EQ(clip.MaskColor(), QColor(1, 2, 3));
  EXPECT_EQ(clip.CellWidth(), 4);
  EXPECT_EQ(clip.CellHeight(), 6);
  TPicture cell;
  ASSERT_TRUE(clip.GetCell(2, 0, cell));
  EXPECT_EQ(cell.Kind(), PictureKind::Bitmap);
  EXPECT_EQ(cell.Width(), 4);
  EXPECT_EQ(cell.Height(), 6);
  // Cell 2 starts at x = 8, so its (0, 3) is the strip's (8, 3): red 20, green 3, blue 50.
  EXPECT_EQ(cell.Image().pixel(0, 3), qRgb(20, 3, 50));
  // Its (1, 0) is the strip's (9, 0), set to the key colour in DigitStrip.
  EXPECT_EQ(qAlpha(cell.Image().pixel(1, 0)), 0);  // the key colour
  // Unmasked, the same cell is opaque.
  clip.SetMasked(false);
  ASSERT_TRUE(clip.GetCell(2, 0, cell));
  EXPECT_EQ(cell.Image().pixel(1, 0), qRgb(1, 2, 3));
}

TEST(PicClip, PngPictureIsDrawnOverSilverAndMasksOlive) {
  QImage img(20, 5, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  img.setPixel(12, 2, qRgba(128, 128, 0, 255));  // olive, in cell 1 of 2
  img.setPixel(13, 2, qRgba(9, 9, 9, 255));
  TPicClip clip;
  // Two columns over 20 pixels make cells 10 wide, so (12, 2) is cell 1's (2, 2) and (13, 2) is
  // its (3, 2).
  clip.SetCols(2);
  clip.Picture().SetPng(img, 6);
  EXPECT_EQ(clip.MaskColor(), QColor(128, 128, 0));
  clip.SetMasked(false);
  TPicture cell;
  ASSERT_TRUE(clip.GetCellByIndex(1, cell));
  // The fully transparent pixels come out silver, (192, 192, 192).
  EXPECT_EQ(cell.Image().pixel(0, 0), qRgb(192, 192, 192));
  EXPECT_EQ(cell.Image().pixel(3, 2), qRgb(9, 9, 9));
  EXPECT_EQ(cell.Image().pixel(2, 2), qRgb(128, 128, 0));
  clip.SetMasked(true);
  ASSERT_TRUE(clip.GetCellByIndex(1, cell));
  // Masked, only the olive pixel loses its alpha; the silver background stays opaque.
  EXPECT_EQ(qAlpha(cell.Image().pixel(2, 2)), 0);
  EXPECT_EQ(qAlpha(cell.Image().pixel(0, 0)), 255);
}

TEST(PicClip, OutsideTheGridOrWithoutPictureThereIsNoCell) {
  TPicClip clip;
  clip.SetCols(14);
  TPicture out;
  // out starts as a 3 x 3 picture, so a failed call can be seen to leave it as it was.
  out.SetPng(QImage(3, 3, QImage::Format_RGB32), 2);
  EXPECT_FALSE(clip.GetCell(0, 0, out));  // no picture yet
  clip.Picture().SetBitmap(QImage(28, 4, QImage::Format_RGB32));
  // Column 14 is past 0..13, row 1 is past the single row, and -1 is negative.
  for (auto [c, r] : {std::pair{14, 0}, {0, 1}, {-1, 0}}) EXPECT_FALSE(clip.GetCell(c, r, out));
  EXPECT_FALSE(clip.GetCellByIndex(14, out));
  EXPECT_EQ(out.Width(), 3);
  EXPECT_TRUE(clip.GetCell(13, 0, out));
  // 28 pixels over 14 columns make cell 13 two pixels wide, and it replaces the 3 x 3 picture.
  EXPECT_EQ(out.Width(), 2);
}

}  // namespace
