// Sprite strips: grid clamping, cutting column by column, and which cells
// keep their alpha.
#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "assets/picturefile.h"
#include "assets/pngcells.h"

namespace {

TPicture PngOf(const QImage& img, int colorType) {
  TPicture p;
  p.SetPng(img, colorType);
  return p;
}

TPicture SuitePng(const char* name) {
  const QByteArray src = qgetenv("BRIMVALE_SOURCE_DIR");
  const QString root =
      src.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/../.." : QString::fromLocal8Bit(src);
  QFile f(root + "/tests/data/pngsuite/png/" + name);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray b = f.readAll();
  TPicture p;
  EXPECT_TRUE(DecodePng(reinterpret_cast<const uint8_t*>(b.constData()), b.size(), true, p));
  return p;
}

TEST(PngCells, GridSidesAreClamped) {
  struct Case {
    int cols, rows;  // written in this order
    int wantCols, wantRows;
  } cases[] = {
      {100, 4, 1, 4},                                                // 100 -> 64, and 64 x 4 > 250 -> 1
      {12, 4, 12, 4},                                                // 48 cells
      {1, 0, 1, 1},    {1, -5, 1, 1}, {0, 4, 1, 4}, {62, 4, 62, 4},  // 248 cells
      {63, 4, 1, 4},                                                 // 252 cells
      {64, 3, 1, 3},                                                 // 64 x 4 (the rows still 4) > 250
      {12, 64, 12, 1},                                               // 768 cells: the side written last falls back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
    TPNGCells s;
    EXPECT_EQ(s.Cols(), 1);
    EXPECT_EQ(s.Rows(), 4);
    s.SetCols(c.cols);
    s.SetRows(c.rows);
    EXPECT_EQ(s.Cols(), c.wantCols);
    EXPECT_EQ(s.Rows(), c.wantRows);
  }
}

TEST(PngCells, StripIsCutIntoWholeCellsAndTheRestIsDropped) {
  // 100 x 203 cut 1 x 4: four cells of 100 x 50; rows 200..202 in none.
  QImage img(100, 203, QImage::Format_RGB32);
  for (int y = 0; y < 203; ++y)
    for (int x = 0; x < 100; ++x) img.setPixel(x, y, qRgb(x, y, y / 50));
  TPNGCells s;
  s.PNG() = PngOf(img, 2);
  s.MakeCells();
  ASSERT_EQ(s.CellCount(), 4);
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    const TPicture* c = s.Cell(k, 1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Width(), 100);
    EXPECT_EQ(c->Height(), 50);
    EXPECT_EQ(c->Image().copy(), img.copy(0, 50 * (k - 1), 100, 50));
  }
  for (auto [row, col] : {std::pair{0, 1}, {5, 1}, {1, 0}, {-1, 1}}) EXPECT_EQ(s.Cell(row, col), nullptr);
}

TEST(PngCells, CellsAreNumberedColumnByColumn) {
  // 3 columns x 2 rows; each cell painted with its (column, row).
  QImage img(30, 20, QImage::Format_RGB32);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) img.setPixel(x, y, qRgb(x / 10, y / 10, 0));
  TPNGCells s;
  s.SetCols(3);
  s.SetRows(2);
  s.PNG() = PngOf(img, 2);
  s.MakeCells();
  ASSERT_EQ(s.CellCount(), 6);
  auto colourOf = [&](int row, int col) { return s.Cell(row, col)->Image().pixel(0, 0); };
  EXPECT_EQ(colourOf(2, 1), qRgb(0, 1, 0));  // second cell of the first column
  EXPECT_EQ(colourOf(1, 2), qRgb(1, 0, 0));  // first of the second: cell 3
  EXPECT_EQ(colourOf(2, 3), qRgb(2, 1, 0));
  // Cell (3, 1) reads cell number 3, which is (1, 2): the numbering is plain.
  EXPECT_EQ(s.Cell(3, 1), s.Cell(1, 2));
  EXPECT_EQ(s.Cell(1, 4), nullptr);
}

TEST(PngCells, OnlyAnAlphaChannelIsCarriedIntoCells) {
  struct Case {
    const char* file;
    int colorType;
    bool cellsHaveAlpha;
  } cases[] = {
      {"basn6a08.png", 6, true},   // RGB + alpha
      {"basn4a08.png", 4, true},   // grey + alpha
      {"tp1n3p08.png", 3, false},  // palette with a transparent entry
      {"tbrn2c08.png", 2, false},  // RGB with a transparent colour
      {"basn2c08.png", 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TPNGCells s;
    s.SetRows(2);
    s.PNG() = SuitePng(c.file);
    ASSERT_EQ(s.PNG().PngColorType(), c.colorType);
    s.MakeCells();
    ASSERT_EQ(s.CellCount(), 2);
    const QImage& src = s.PNG().Image();
    for (int k = 1; k <= 2; ++k) {
      const QImage& cell = s.Cell(k, 1)->Image();
      EXPECT_EQ(cell.hasAlphaChannel(), c.cellsHaveAlpha);
      int seenTransparent = 0;
      for (int y = 0; y < cell.height(); ++y) {
        for (int x = 0; x < cell.width(); ++x) {
          const QRgb in = src.pixel(x, y + 16 * (k - 1));
          const QRgb out = cell.pixel(x, y);
          EXPECT_EQ(out & 0xFFFFFF, in & 0xFFFFFF);
          EXPECT_EQ(qAlpha(out), c.cellsHaveAlpha ? qAlpha(in) : 255);
          seenTransparent += qAlpha(in) < 255;
        }
      }
      // The source really has transparency in every case but the last.
      if (std::string(c.file) != "basn2c08.png") {
        EXPECT_GT(seenTransparent, 0);
      }
    }
  }
}

TEST(PngCells, CellsOfAnAlphaStripTakeNoMemoryOfTheirOwnAndOutliveIt) {
  QImage img(40, 80, QImage::Format_ARGB32);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 40; ++x) img.setPixel(x, y, qRgba(x, y, 7, 40 + y));
  TPNGCells s;
  s.SetCols(2);
  s.SetRows(4);
  s.PNG() = PngOf(img, 6);
  s.MakeCells();
  ASSERT_EQ(s.CellCount(), 8);
  const QImage& strip = s.PNG().Image();
  const uchar* begin = strip.constBits();
  const uchar* end = begin + strip.sizeInBytes();
  const TPicture* last = s.Cell(4, 2);
  EXPECT_GE(last->Image().constBits(), begin);
  EXPECT_LT(last->Image().constBits(), end);

  // The strip image goes (reloaded, cleared): the cells keep their pixels.
  s.PNG() = PngOf(QImage(40, 80, QImage::Format_ARGB32), 6);
  s.PNG().Clear();
  EXPECT_EQ(last->Image().copy(), img.copy(20, 60, 20, 20));
  EXPECT_EQ(s.Cell(1, 1)->Image().copy(), img.copy(0, 0, 20, 20));
}

TEST(PngCells, ACutReplacesTheEarlierCellsAndAnEmptyImageKeepsThem) {
  TPNGCells s;
  EXPECT_EQ(s.Cell(1, 1), nullptr);  // never cut
  s.MakeCells();                     // nothing to cut
  EXPECT_EQ(s.CellCount(), 0);
  s.PNG() = PngOf(QImage(10, 40, QImage::Format_RGB32), 2);
  s.MakeCells();
  EXPECT_EQ(s.CellCount(), 4);
  s.SetRows(2);
  s.MakeCells();
  EXPECT_EQ(s.CellCount(), 2);
  EXPECT_EQ(s.Cell(1, 1)->Height(), 20);
  EXPECT_EQ(s.Cell(3, 1), nullptr);
  s.PNG().Clear();
  s.MakeCells();
  EXPECT_EQ(s.CellCount(), 2);
  // A grid finer than the picture gives no cells.
  s.SetCols(12);
  s.PNG() = PngOf(QImage(10, 40, QImage::Format_RGB32), 2);
  s.MakeCells();
  EXPECT_EQ(s.CellCount(), 0);
}

TEST(PngCells, WritingThePngCopiesAndNoneIsIgnored) {
  TPNGCells s;
  TPicture src = PngOf(QImage(4, 8, QImage::Format_RGB32), 2);
  s.SetPNG(&src);
  src.Clear();
  EXPECT_EQ(s.PNG().Width(), 4);
  s.SetPNG(nullptr);
  EXPECT_EQ(s.PNG().Width(), 4);
}

}  // namespace
