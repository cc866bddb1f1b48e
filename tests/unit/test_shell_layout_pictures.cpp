// Pictures of the layout on a dense monitor: the dense copy first, carrying
// its ratio so that it lays out at the plain copy's size; the plain copy
// when the dense one is missing or unreadable; nothing touched when
// neither loads. Strips and picture clips cut dense pictures in their own
// pixels and hand out cells of the plain cells' logical size.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>

#include "assets/picclip.h"
#include "assets/picturefile.h"
#include "assets/pngcells.h"
#include "shell/display_scale.h"
#include "shell/layout.h"
#include "shell/layout_pictures.h"
#include "shell/picture_cache.h"

namespace {

int Dense(int logical, double f) { return static_cast<int>(std::lround(logical * f)); }

QImage Solid(QSize size, QColor colour) {
  QImage img(size, QImage::Format_ARGB32);
  img.fill(colour);
  return img;
}

class LayoutPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    LayoutValues& v = Layout();
    v = LayoutValues{};
    ASSERT_TRUE(ChooseLayout({{0, 0, 1920, 1080, true}}, v));
    v.ProgramFolder = dir_.path() + QLatin1Char('/');
    UseDensePictures(v, ScaleFactor{4, 3});
    ASSERT_EQ(v.DenseLayoutFolder, QStringLiteral("FORM.D@1.33x/"));
    ASSERT_TRUE(QDir().mkpath(Plain(QString())));
    ASSERT_TRUE(QDir().mkpath(DensePath(QString())));
  }
  void TearDown() override { Layout() = LayoutValues{}; }

  QString Plain(const QString& name) const { return Layout().ProgramFolder + Layout().LayoutFolder + name; }
  QString DensePath(const QString& name) const { return Layout().ProgramFolder + Layout().DenseLayoutFolder + name; }

  QTemporaryDir dir_;
};

// 101x37 logical pixels: 4/3 of it is 134.67x49.33, rounded 135x49.
const QSize kPlain(101, 37);
const QColor kPlainColour(10, 20, 30), kDenseColour(200, 100, 50);

TEST_F(LayoutPictures, TakesTheDenseCopyFirstAndTheLayoutFolderOtherwise) {
  const QSize dense(Dense(kPlain.width(), 4.0 / 3), Dense(kPlain.height(), 4.0 / 3));
  struct Case {
    const char* what;
    bool plain, denseCopy, denseDamaged, monitorDense;
    bool loads;
    QColor colour;  // of the picture afterwards (the earlier one when nothing loads)
    double ratio;
  };
  const QColor earlier(1, 2, 3);
  const Case cases[] = {
      {"both copies", true, true, false, true, true, kDenseColour, 4.0 / 3},
      {"only the dense copy", false, true, false, true, true, kDenseColour, 4.0 / 3},
      {"no dense copy", true, false, false, true, true, kPlainColour, 1.0},
      {"a dense copy that does not decode", true, true, true, true, true, kPlainColour, 1.0},
      {"neither copy", false, false, false, true, false, earlier, 1.0},
      {"a monitor that is not dense", true, true, false, false, true, kPlainColour, 1.0},
  };
  int n = 0;
  for (const Case& c : cases) {
    const QString name = QStringLiteral("P%1.BPF").arg(++n);
    if (c.plain) {
      ASSERT_TRUE(SaveImageAsPictureFile(Solid(kPlain, kPlainColour), Plain(name), PictureKind::Png));
    }
    if (c.denseCopy) {
      // A damaged copy: another file's bytes under this name, which
      // descramble into nonsense.
      const QString source = c.denseDamaged ? DensePath(QStringLiteral("other.BPF")) : DensePath(name);
      ASSERT_TRUE(SaveImageAsPictureFile(Solid(dense, kDenseColour), source, PictureKind::Png));
      if (c.denseDamaged) {
        ASSERT_TRUE(QFile::rename(source, DensePath(name)));
      }
    }
    LayoutValues& v = Layout();
    if (!c.monitorDense) UseDensePictures(v, ScaleFactor{});
    for (const bool strip : {false, true}) {
      TPicture p;
      p.SetPng(Solid({5, 5}, earlier), 6);
      const bool ok = static_cast<bool>(strip ? LoadLayoutPng(p, name) : LoadLayoutPicture(p, name));
      EXPECT_EQ(ok, c.loads) << c.what << (strip ? " (strip)" : "");
      EXPECT_EQ(p.Image().pixelColor(0, 0), c.colour) << c.what << (strip ? " (strip)" : "");
      EXPECT_DOUBLE_EQ(p.Ratio(), c.ratio) << c.what;
      if (c.loads) {
        // Laid out at the plain copy's size, whichever copy it is.
        EXPECT_EQ(QSize(p.Width(), p.Height()), kPlain) << c.what;
      }
    }
    UseDensePictures(v, ScaleFactor{4, 3});
  }
}

// Strip cells and clip cells of a dense picture: cut at its own pixels, of
// the plain cells' logical size, drawn for the same ratio.
TEST_F(LayoutPictures, DenseStripsAndClipsCutCellsOfThePlainSize) {
  for (const ScaleFactor f : {ScaleFactor{4, 3}, ScaleFactor{3, 2}, ScaleFactor{2, 1}, ScaleFactor{8, 3}}) {
    UseDensePictures(Layout(), f);
    const double r = f.Value();
    // 12x4 cells of 67x80 logical pixels, cell k (column by column) with
    // red = 5 k; a 13-cell bitmap clip of 26x45.
    const QSize cell(67, 80), dcell(Dense(67, r), Dense(80, r));
    QImage strip(dcell.width() * 12, dcell.height() * 4, QImage::Format_ARGB32);
    QPainter p(&strip);
    for (int c = 0; c < 12; ++c)
      for (int row = 0; row < 4; ++row)
        p.fillRect(c * dcell.width(), row * dcell.height(), dcell.width(), dcell.height(),
                   QColor(5 * (c * 4 + row + 1), 0, 0));
    p.end();
    ASSERT_TRUE(QDir().mkpath(DensePath(QString())));
    ASSERT_TRUE(SaveImageAsPictureFile(strip, DensePath(QStringLiteral("QBD.BPF")), PictureKind::Png));
    TPNGCells cells;
    cells.SetCols(12);
    cells.SetRows(4);
    ASSERT_TRUE(LoadLayoutPng(cells.PNG(), QStringLiteral("QBD.BPF")));
    cells.MakeCells();
    ASSERT_EQ(cells.CellCount(), 48);
    for (int k : {1, 2, 24, 48}) {
      const TPicture* c = cells.Cell((k - 1) % 4 + 1, (k - 1) / 4 + 1);
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(QSize(c->Width(), c->Height()), cell) << r << " cell " << k;
      EXPECT_DOUBLE_EQ(c->Ratio(), r);
      EXPECT_EQ(c->Image().pixelColor(c->PixelWidth() - 1, c->PixelHeight() - 1).red(), 5 * k) << r << " cell " << k;
    }

    const QSize digit(26, 45), ddigit(Dense(26, r), Dense(45, r));
    QImage digits(ddigit.width() * 13, ddigit.height(), QImage::Format_RGB32);
    digits.fill(QColor(255, 0, 255));
    QPainter q(&digits);
    for (int k = 0; k < 13; ++k)
      q.fillRect(k * ddigit.width() + 1, 1, ddigit.width() - 2, ddigit.height() - 2, QColor(10 * k, 9, 9));
    q.end();
    ASSERT_TRUE(SaveImageAsPictureFile(digits, DensePath(QStringLiteral("DIGTM.BPF")), PictureKind::Bitmap));
    TPicClip clip;
    clip.SetCols(13);
    ASSERT_TRUE(LoadLayoutPicture(clip.Picture(), QStringLiteral("DIGTM.BPF")));
    EXPECT_EQ(clip.CellWidth(), digit.width()) << r;
    EXPECT_EQ(clip.CellHeight(), digit.height()) << r;
    for (int k : {0, 7, 12}) {
      TPicture c;
      ASSERT_TRUE(clip.GetCell(k, 0, c));
      EXPECT_EQ(QSize(c.Width(), c.Height()), digit) << r << " digit " << k;
      EXPECT_DOUBLE_EQ(c.Ratio(), r);
      EXPECT_EQ(c.Image().pixelColor(0, 0).alpha(), 0) << "the border is the transparent colour";
      EXPECT_EQ(c.Image().pixelColor(c.PixelWidth() / 2, c.PixelHeight() / 2), QColor(10 * k, 9, 9)) << r;
    }
  }
}

}  // namespace
