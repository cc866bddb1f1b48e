// The shipped pictures of every layout folder, read the way the screens read
// them: each file exists, loads with the screen's own operation (picture,
// strip or picture clip), divides evenly by its grid, and has the size the
// screens' placements need at that layout's scale.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>

#include "assets/picclip.h"
#include "assets/picturefile.h"
#include "assets/pngcells.h"
#include "shell/display_scale.h"
#include "shell/layout.h"

// Readable sizes in failure messages.
static void PrintTo(const QSize& s, std::ostream* os) { *os << s.width() << "x" << s.height(); }

namespace {

enum class Op { Picture, Strip, Clip };

struct ScreenFile {
  const char* name;
  Op op;
  int cols, rows;
};

// Every picture file the logo, menu, ticket and results screens and the
// review of a ticket load.
const ScreenFile kScreenFiles[] = {
    {"LOGO.BPF", Op::Picture, 1, 1},        {"StartPic.BPF", Op::Picture, 1, 1},
    {"BtnClose.BPF", Op::Strip, 1, 3},      {"QuitYes.BPF", Op::Strip, 1, 3},
    {"QuitNo.BPF", Op::Strip, 1, 3},        {"MenuStart.BPF", Op::Strip, 1, 4},
    {"PanelQuit.BPF", Op::Strip, 1, 2},     {"FINISH.BPF", Op::Picture, 1, 1},
    {"PANELRETRY.BPF", Op::Picture, 1, 1},  {"CAY.BPF", Op::Picture, 1, 1},
    {"CAN.BPF", Op::Picture, 1, 1},         {"BtnRetry.BPF", Op::Strip, 1, 4},
    {"RetryYes.BPF", Op::Strip, 1, 3},      {"RetryNo.BPF", Op::Strip, 1, 3},
    {"BGRND.BPF", Op::Picture, 1, 1},       {"DUMMY_43.BPF", Op::Picture, 1, 1},
    {"DUMMY.BPF", Op::Picture, 1, 1},       {"TASK.BPF", Op::Picture, 1, 1},
    {"TaskRect.BPF", Op::Picture, 1, 1},    {"CLOCKBG.BPF", Op::Picture, 1, 1},
    {"VarRight.BPF", Op::Picture, 1, 1},    {"VarNoRight.BPF", Op::Picture, 1, 1},
    {"BottomTrans.BPF", Op::Picture, 1, 1}, {"BottomGreen.BPF", Op::Picture, 1, 1},
    {"BottomRed.BPF", Op::Picture, 1, 1},   {"MSGCORR.BPF", Op::Picture, 1, 1},
    {"MSGNOCORR.BPF", Op::Picture, 1, 1},   {"MSGNOANS.BPF", Op::Picture, 1, 1},
    {"ReviewClose.BPF", Op::Strip, 1, 3},   {"BTNRESULTS.BPF", Op::Strip, 1, 4},
    {"HELP.BPF", Op::Picture, 1, 1},        {"DIGTM.BPF", Op::Clip, 13, 1},
    {"ANICUR.BPF", Op::Clip, 14, 1},        {"BTNAPPLY.BPF", Op::Strip, 1, 4},
    {"BTNSKIP.BPF", Op::Strip, 1, 4},       {"BTNCONT.BPF", Op::Strip, 1, 4},
    {"QBD.BPF", Op::Strip, 12, 4},
};

struct LayoutCase {
  const char* folder;
  double scale;
  int width, height;
};
const LayoutCase kLayouts[] = {
    {"FORM.A", 1.0, 800, 600}, {"FORM.B", 1.28, 1024, 768}, {"FORM.C", 1.5, 1200, 900}, {"FORM.D", 1.6, 1280, 1024}};

void PrintTo(const LayoutCase& l, std::ostream* os) { *os << l.folder; }

QString ProgramDir() {
  const char* dir = std::getenv("BRIMVALE_PROGRAM_DIR");
  return dir ? QString::fromLocal8Bit(dir) : QString();
}

QString PathOf(const LayoutCase& l, const QString& name) {
  return ProgramDir() + QLatin1Char('/') + QLatin1String(l.folder) + QLatin1Char('/') + name;
}

// Design units to pixels at a layout's scale, rounded as the screens round.
int Px(const LayoutCase& l, double design) { return RoundHalfEven(design * l.scale); }

QSize Size(const TPicture& p) { return {p.Width(), p.Height()}; }

bool HasVisiblePixel(const QImage& img) {
  const QImage a = img.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (qAlpha(a.pixel(x, y)) > 0) return true;
  return false;
}

// Loads name as the screens do; returns its whole picture. Fails the test
// with the file's name and the layout on any problem.
TPicture LoadAsScreen(const LayoutCase& l, const ScreenFile& f) {
  const QString path = PathOf(l, QLatin1String(f.name));
  const std::string where = std::string(l.folder) + "/" + f.name;
  TPicture whole;
  if (!QFileInfo::exists(path)) {
    ADD_FAILURE() << where << " is missing (build the target brimvale_art_all)";
    return whole;
  }
  switch (f.op) {
    case Op::Picture: {
      EXPECT_TRUE(LoadPictureFile(whole, path, PictureKey)) << where;
      EXPECT_EQ(whole.Kind(), PictureKind::Png) << where;
      break;
    }
    case Op::Strip: {
      TPNGCells cells;
      cells.SetCols(f.cols);
      cells.SetRows(f.rows);
      EXPECT_TRUE(LoadPngFile(cells.PNG(), path, PictureKey)) << where;
      whole = cells.PNG();
      EXPECT_EQ(whole.Width() % f.cols, 0) << where << " width " << whole.Width();
      EXPECT_EQ(whole.Height() % f.rows, 0) << where << " height " << whole.Height();
      // Cells keep their alpha only when the strip is RGBA (colour type 6):
      // buttons lie over other pictures.
      EXPECT_EQ(whole.PngColorType(), 6) << where;
      cells.MakeCells();
      EXPECT_EQ(cells.CellCount(), f.cols * f.rows) << where;
      for (int c = 1; c <= f.cols; ++c)
        for (int r = 1; r <= f.rows; ++r) {
          const TPicture* cell = cells.Cell(r, c);
          if (!cell) continue;
          EXPECT_TRUE(cell->HasAlpha()) << where << " cell " << r << "," << c;
          EXPECT_TRUE(HasVisiblePixel(cell->Image())) << where << " cell " << r << "," << c << " is empty";
        }
      break;
    }
    case Op::Clip: {
      TPicClip clip;
      clip.SetCols(f.cols);
      clip.SetRows(f.rows);
      EXPECT_TRUE(LoadPictureFile(clip.Picture(), path, PictureKey)) << where;
      EXPECT_EQ(clip.Picture().Kind(), PictureKind::Bitmap) << where;
      EXPECT_EQ(clip.Picture().Width() % f.cols, 0) << where;
      TPicture cell;
      EXPECT_TRUE(clip.GetCell(f.cols - 1, 0, cell)) << where;
      whole = clip.Picture();
      break;
    }
  }
  return whole;
}

class LayoutArt : public ::testing::TestWithParam<LayoutCase> {
 protected:
  void SetUp() override { ASSERT_FALSE(ProgramDir().isEmpty()) << "BRIMVALE_PROGRAM_DIR is not set"; }
  TPicture Load(const char* name) {
    for (const ScreenFile& f : kScreenFiles)
      if (QLatin1String(f.name) == QLatin1String(name)) return LoadAsScreen(GetParam(), f);
    ADD_FAILURE() << name << " is not a screen file";
    return {};
  }
};

TEST_P(LayoutArt, EveryScreenFileLoadsWithTheScreensOperation) {
  for (const ScreenFile& f : kScreenFiles) {
    const TPicture p = LoadAsScreen(GetParam(), f);
    EXPECT_FALSE(p.IsEmpty()) << GetParam().folder << "/" << f.name;
  }
}

// The screens centre the full-screen pictures on the monitor, and what the
// picture does not cover shows black: every pixel must be opaque.
TEST_P(LayoutArt, FullScreenPicturesAreOpaqueToTheEdges) {
  const LayoutCase& l = GetParam();
  for (const char* name : {"StartPic.BPF", "BGRND.BPF", "FINISH.BPF"}) {
    const QImage img = Load(name).Image().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(img.isNull()) << l.folder << "/" << name;
    int clear = 0;
    for (int y = 0; y < img.height(); ++y) {
      const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
      for (int x = 0; x < img.width(); ++x) clear += qAlpha(line[x]) < 255;
    }
    EXPECT_EQ(clear, 0) << l.folder << "/" << name << " has see-through pixels";
  }
}

TEST_P(LayoutArt, PlaceholdersHaveTheQuestionPictureSizes) {
  const LayoutCase& l = GetParam();
  EXPECT_EQ(Size(Load("DUMMY_43.BPF")), QSize(Px(l, 530), Px(l, 398)));
  EXPECT_EQ(Size(Load("DUMMY.BPF")), QSize(Px(l, 790), Px(l, 240)));
}

// Every other picture of the folder is a question picture: it must load and
// be exactly as large as its placeholder, since the placeholder sizes the
// image control it is shown in. Pictures of graphic variants are as wide as
// the wide placeholder (the five click areas are cut from that width) and
// as tall as the right/wrong marks laid over them.
TEST_P(LayoutArt, QuestionPicturesMatchThePlaceholders) {
  const LayoutCase& l = GetParam();
  const QSize four3 = Size(Load("DUMMY_43.BPF"));
  const QSize wide = Size(Load("DUMMY.BPF"));
  const QSize variants(wide.width(), Load("VarRight.BPF").Height());
  QSet<QString> screen;
  for (const ScreenFile& f : kScreenFiles) screen.insert(QLatin1String(f.name));
  const QStringList files =
      QDir(ProgramDir() + QLatin1Char('/') + QLatin1String(l.folder)).entryList({QStringLiteral("*.BPF")}, QDir::Files);
  for (const QString& name : files) {
    if (screen.contains(name)) continue;
    TPicture p;
    ASSERT_TRUE(LoadPictureFile(p, PathOf(l, name), PictureKey)) << l.folder << "/" << name.toStdString();
    const QSize s = Size(p);
    EXPECT_TRUE(s == four3 || s == wide || s == variants)
        << l.folder << "/" << name.toStdString() << " is " << s.width() << "x" << s.height();
  }
}

// A question's scene and its variants picture cover their place: opaque
// to the last pixel, so the screen draws them as a copy. One translucent
// row (an anti-aliased seam at a fractional scale) sends the picture down
// the slow path of a converted pixmap, 16 ms at 3840x2160. The overlays
// (Qnn_k) are transparent by design.
TEST_P(LayoutArt, QuestionScenesAreOpaque) {
  const LayoutCase& l = GetParam();
  const QRegularExpression scene(QStringLiteral("^Q\\d+V?\\.BPF$"));
  const QStringList files = QDir(ProgramDir() + QLatin1Char('/') + QLatin1String(l.folder))
                                .entryList({QStringLiteral("Q*.BPF")}, QDir::Files);
  int seen = 0;
  for (const QString& name : files) {
    if (!scene.match(name).hasMatch()) continue;
    ++seen;
    TPicture p;
    ASSERT_TRUE(LoadPictureFile(p, PathOf(l, name), PictureKey)) << l.folder << "/" << name.toStdString();
    EXPECT_TRUE(p.IsOpaque()) << l.folder << "/" << name.toStdString() << " has translucent pixels";
  }
  EXPECT_GE(seen, 10) << l.folder;
}

// The task banner, the question buttons and the clock share the top row:
// the banner ends exactly where the clock begins, every piece of the row is
// as tall as the banner, and the buttons do not overlap at their pitch.
TEST_P(LayoutArt, TopRowPiecesFitTogether) {
  const LayoutCase& l = GetParam();
  const TPicture task = Load("TASK.BPF");
  const TPicture clock = Load("CLOCKBG.BPF");
  EXPECT_EQ(task.Width(), l.width - Px(l, 164));
  EXPECT_EQ(clock.Width(), Px(l, 164));
  const TPicture qbd = Load("QBD.BPF");
  EXPECT_EQ(clock.Height(), task.Height());
  EXPECT_EQ(qbd.Height() / 4, task.Height());
  EXPECT_EQ(Load("TaskRect.BPF").Height(), task.Height());
  EXPECT_LE(qbd.Width() / 12, Px(l, 45));
  // Ten buttons from x 96 stay clear of the clock.
  EXPECT_LE(Px(l, 96) + 9 * Px(l, 45) + qbd.Width() / 12, task.Width());
}

// The five clock characters start 40 units into the clock face and must end
// inside it; their transparent colour is the bottom-left pixel's, and the
// digits themselves never have that colour.
TEST_P(LayoutArt, ClockDigitsFitTheFaceAndAreMasked) {
  const LayoutCase& l = GetParam();
  TPicClip clip;
  clip.SetCols(13);
  ASSERT_TRUE(LoadPictureFile(clip.Picture(), PathOf(l, QStringLiteral("DIGTM.BPF")), PictureKey));
  EXPECT_LE(Px(l, 40) + 5 * clip.CellWidth() + 8, Load("CLOCKBG.BPF").Width());
  EXPECT_LE(clip.CellHeight(), Load("TASK.BPF").Height());
  const QColor key = clip.MaskColor();
  EXPECT_EQ(key, clip.Picture().TransparentColor());
  for (int c = 0; c < 12; ++c) {  // 0-9, colon, dash; cell 12 is unused
    TPicture cell;
    ASSERT_TRUE(clip.GetCell(c, 0, cell)) << c;
    int shown = 0, hidden = 0;
    const QImage img = cell.Image().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) (qAlpha(img.pixel(x, y)) ? shown : hidden)++;
    EXPECT_GT(shown, 0) << "character " << c << " has no pixels";
    EXPECT_GT(hidden, shown) << "character " << c << " hides too little of the face";
  }
}

// The arrow's frames are opaque, shown on the white question panel: each
// frame has the arrow and a white surround.
TEST_P(LayoutArt, ArrowFramesShowTheArrowOnWhite) {
  const LayoutCase& l = GetParam();
  TPicClip clip;
  clip.SetCols(14);
  clip.SetMasked(false);
  ASSERT_TRUE(LoadPictureFile(clip.Picture(), PathOf(l, QStringLiteral("ANICUR.BPF")), PictureKey));
  for (int c = 0; c < 14; ++c) {
    TPicture cell;
    ASSERT_TRUE(clip.GetCell(c, 0, cell));
    const QImage img = cell.Image();
    EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::white)) << "frame " << c;
    EXPECT_EQ(img.pixelColor(img.width() - 1, img.height() - 1), QColor(Qt::white)) << "frame " << c;
    int arrow = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) arrow += QColor(img.pixel(x, y)).lightness() < 128;
    EXPECT_GT(arrow, img.width() * img.height() / 8) << "frame " << c;
  }
}

INSTANTIATE_TEST_SUITE_P(AllLayouts, LayoutArt, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(1, info.param.folder[5]); });

// Common monitors of every layout: the full-screen pictures, centred as the
// screens centre them, cover the whole monitor, and their design area lies
// exactly where the screens place their controls (checked on features that
// controls and labels are drawn onto).

struct Monitor {
  int width, height;
};
const Monitor kMonitors[] = {
    {800, 600},   {1024, 600},  {1280, 720},  {1024, 767},                               // 800x600
    {1024, 768},  {1152, 864},  {1280, 800},  {1366, 768},  {1280, 854},  {1200, 899},   // 1024x768
    {1200, 900},  {1280, 960},  {1440, 900},  {1600, 900},  {1280, 1000}, {1280, 1023},  // 1200x900
    {1280, 1024}, {1600, 1200}, {1680, 1050}, {1920, 1080}, {1920, 1200},                // 1280x1024
};

void PrintTo(const Monitor& m, std::ostream* os) { *os << m.width << "x" << m.height; }

// Placed from the layout's top (the ticket) or from the screen's middle.
enum class Anchor { LayoutTop, ScreenMiddle };

struct Landmark {
  const char* file;
  Anchor anchor;
  double x, y;  // design units
  QRgb colour;
  const char* what;
};
// Pairs straddle an edge one and a half units either side, so that a shift of
// the drawing by more than that moves one of them onto the other colour.
const Landmark kLandmarks[] = {
    {"BGRND.BPF", Anchor::LayoutTop, 700, 25, qRgb(0x1f, 0x83, 0xa8), "task banner's band"},
    {"BGRND.BPF", Anchor::LayoutTop, 700, 48.5, qRgb(0x47, 0xcc, 0xc9), "banner's turquoise edge"},
    {"BGRND.BPF", Anchor::LayoutTop, 700, 80, qRgb(0xe2, 0xf2, 0xf9), "calm band under the question text"},
    {"FINISH.BPF", Anchor::ScreenMiddle, 140, 75, qRgb(0x1d, 0x7a, 0x9c), "table's heading"},
    {"FINISH.BPF", Anchor::ScreenMiddle, 225, 516.5, qRgb(0xff, 0xff, 0xff), "card above the time band"},
    {"FINISH.BPF", Anchor::ScreenMiddle, 225, 519.5, qRgb(0x1d, 0x7a, 0x9c), "time band"},
    {"StartPic.BPF", Anchor::ScreenMiddle, 700, 430, qRgb(0x55, 0x61, 0x6b), "road"},
    {"StartPic.BPF", Anchor::ScreenMiddle, 700, 498.5, qRgb(0x3f, 0xa6, 0x6b), "bike lane"},
    {"StartPic.BPF", Anchor::ScreenMiddle, 700, 501.5, qRgb(0xc3, 0xca, 0xcf), "kerb"},
    {"StartPic.BPF", Anchor::ScreenMiddle, 700, 525, qRgb(0xee, 0xf1, 0xf3), "pavement"},
};

bool Near(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) <= 16 && std::abs(qGreen(a) - qGreen(b)) <= 16 &&
         std::abs(qBlue(a) - qBlue(b)) <= 16;
}

class MonitorArt : public ::testing::TestWithParam<Monitor> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(ProgramDir().isEmpty()) << "BRIMVALE_PROGRAM_DIR is not set";
    platform::MonitorInfo m;
    m.width = GetParam().width;
    m.height = GetParam().height;
    m.primary = true;
    ASSERT_TRUE(ChooseLayout({m}, v_));
    for (const LayoutCase& l : kLayouts)
      if (QLatin1String(l.folder) + QLatin1Char('/') == v_.LayoutFolder) layout_ = &l;
    ASSERT_NE(layout_, nullptr) << v_.LayoutFolder.toStdString();
  }
  // The whole picture as the screen loads it.
  QImage Picture(const char* name) {
    TPicture p;
    EXPECT_TRUE(LoadPictureFile(p, PathOf(*layout_, QLatin1String(name)), PictureKey))
        << layout_->folder << "/" << name;
    return p.Image().convertToFormat(QImage::Format_ARGB32);
  }
  LayoutValues v_;
  const LayoutCase* layout_ = nullptr;
};

TEST_P(MonitorArt, FullScreenPicturesCoverTheMonitorAndKeepTheirPlaces) {
  const int SW = v_.MonitorWidth, SH = v_.MonitorHeight;
  const LayoutCase& l = *layout_;
  for (const char* name : {"StartPic.BPF", "BGRND.BPF", "FINISH.BPF"}) {
    const QImage img = Picture(name);
    if (img.isNull()) continue;
    // Left = SW div 2 - Width div 2; Top = SH div 2 - Height div 2.
    const int left = SW / 2 - img.width() / 2, top = SH / 2 - img.height() / 2;
    EXPECT_LE(left, 0) << l.folder << "/" << name;
    EXPECT_LE(top, 0) << l.folder << "/" << name;
    EXPECT_GE(left + img.width(), SW) << l.folder << "/" << name;
    EXPECT_GE(top + img.height(), SH) << l.folder << "/" << name;
    for (const Landmark& m : kLandmarks) {
      if (QLatin1String(m.file) != QLatin1String(name)) continue;
      const int sx = v_.LayoutOriginX + Px(l, m.x);
      const int sy = m.anchor == Anchor::LayoutTop ? v_.LayoutOriginY + Px(l, m.y) : SH / 2 + Px(l, m.y - 300);
      const int px = sx - left, py = sy - top;
      ASSERT_TRUE(img.rect().contains(px, py)) << l.folder << "/" << name << " " << m.what;
      const QRgb got = img.pixel(px, py);
      EXPECT_TRUE(Near(got, m.colour)) << l.folder << "/" << name << ": the " << m.what << " is not at design " << m.x
                                       << "," << m.y << " (found #" << std::hex << (got & 0xffffff) << ")";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(CommonMonitors, MonitorArt, ::testing::ValuesIn(kMonitors), [](const auto& info) {
  return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
});

// Dense monitors: every picture of FORM.D has a copy for each factor, drawn
// f times denser. Given its ratio, it lays out at the plain copy's size (per
// cell for strips and clips, which are cut in their own pixels), and shrunk
// back it is the same drawing.

struct DenseCase {
  ScaleFactor factor;
  const char* folder;
};
const DenseCase kDense[] = {
    {{4, 3}, "FORM.D@1.33x"}, {{3, 2}, "FORM.D@1.5x"}, {{2, 1}, "FORM.D@2x"}, {{8, 3}, "FORM.D@2.67x"}};
void PrintTo(const DenseCase& d, std::ostream* os) { *os << d.folder; }

// Mean difference per channel (0..255) between two images of one size.
double MeanDifference(const QImage& a, const QImage& b) {
  const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
  double sum = 0;
  for (int j = 0; j < x.height(); ++j) {
    const QRgb* lx = reinterpret_cast<const QRgb*>(x.constScanLine(j));
    const QRgb* ly = reinterpret_cast<const QRgb*>(y.constScanLine(j));
    for (int i = 0; i < x.width(); ++i) {
      const QRgb p = lx[i], q = ly[i];
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) +
             std::abs(qAlpha(p) - qAlpha(q));
    }
  }
  return sum / (4.0 * x.width() * x.height());
}

class DenseArt : public ::testing::TestWithParam<DenseCase> {
 protected:
  void SetUp() override { ASSERT_FALSE(ProgramDir().isEmpty()) << "BRIMVALE_PROGRAM_DIR is not set"; }
};

TEST_P(DenseArt, EveryPictureIsItsPlainCopyDrawnDenser) {
  const DenseCase& d = GetParam();
  const double f = d.factor.Value();
  // The program's own list names this folder.
  EXPECT_EQ(d.factor.DenseFolder(QStringLiteral("FORM.D/")), QLatin1String(d.folder) + QLatin1Char('/'));
  const QString plainDir = ProgramDir() + QStringLiteral("/FORM.D/");
  const QString denseDir = ProgramDir() + QLatin1Char('/') + QLatin1String(d.folder) + QLatin1Char('/');
  const QStringList plainFiles = QDir(plainDir).entryList({QStringLiteral("*.BPF")}, QDir::Files);
  ASSERT_FALSE(plainFiles.isEmpty());
  EXPECT_EQ(QDir(denseDir).entryList({QStringLiteral("*.BPF")}, QDir::Files), plainFiles);
  for (const QString& name : plainFiles) {
    const std::string where = std::string(d.folder) + "/" + name.toStdString();
    int cols = 1, rows = 1;
    for (const ScreenFile& sf : kScreenFiles)
      if (QLatin1String(sf.name) == name) cols = sf.cols, rows = sf.rows;
    TPicture plain, dense;
    ASSERT_TRUE(LoadPictureFile(plain, plainDir + name, PictureKey)) << where;
    ASSERT_TRUE(LoadPictureFile(dense, denseDir + name, PictureKey)) << where;
    EXPECT_EQ(dense.Kind(), plain.Kind()) << where;
    const int cw = plain.Width() / cols, ch = plain.Height() / rows;
    const int dw = RoundHalfEven(cw * f), dh = RoundHalfEven(ch * f);
    EXPECT_EQ(QSize(dense.PixelWidth(), dense.PixelHeight()), QSize(dw * cols, dh * rows)) << where;
    dense.SetRatio(f);
    if (cols == 1 && rows == 1) {
      EXPECT_EQ(Size(dense), Size(plain)) << where;
    }
    // Shrunk back, cell by cell, it is the plain drawing: at most 4 levels
    // of difference on average here, where a strip cut at the wrong cells
    // is 10 to 25 off. (The full-screen pictures' places are checked to
    // the pixel below.)
    QImage shrunk(plain.PixelWidth(), plain.PixelHeight(), QImage::Format_ARGB32);
    {
      QPainter painter(&shrunk);
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r) {
          QImage cell = dense.Image()
                            .copy(c * dw, r * dh, dw, dh)
                            .scaled(cw, ch, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
          cell.setDevicePixelRatio(1.0);
          painter.drawImage(c * cw, r * ch, cell);
        }
    }
    EXPECT_LT(MeanDifference(shrunk, plain.Image()), 6.0) << where;
  }
}

INSTANTIATE_TEST_SUITE_P(Factors, DenseArt, ::testing::ValuesIn(kDense), [](const auto& info) {
  return std::to_string(info.param.factor.num) + "_" + std::to_string(info.param.factor.den);
});

// Dense monitors as the program meets them: the factor it picks, the
// logical monitor, the 1280x1024 layout on it, and the full-screen pictures
// of the factor's folder, centred at their logical size, cover the monitor
// and keep the design area where the controls go. (Like a 2560x1080
// monitor at 1:1, a 3440x1440 one is wider than the pictures' scene.)
const Monitor kDenseMonitors[] = {{2560, 1440}, {2560, 1600}, {2880, 1800}, {3840, 2160},
                                  {3840, 2400}, {2560, 2048}, {5120, 2880}};

class DenseMonitorArt : public ::testing::TestWithParam<Monitor> {};

TEST_P(DenseMonitorArt, FullScreenPicturesCoverTheLogicalMonitorAndKeepTheirPlaces) {
  ASSERT_FALSE(ProgramDir().isEmpty()) << "BRIMVALE_PROGRAM_DIR is not set";
  const Monitor& m = GetParam();
  const ScaleFactor f = ChooseScaleFactor(m.width, m.height);
  ASSERT_GT(f.Value(), 1.0);
  const double r = f.Value();
  platform::MonitorInfo logical;
  logical.width = m.width * f.den / f.num;
  logical.height = m.height * f.den / f.num;
  logical.primary = true;
  LayoutValues v;
  ASSERT_TRUE(ChooseLayout({logical}, v));
  ASSERT_EQ(v.LayoutFolder, QStringLiteral("FORM.D/"));
  const LayoutCase& l = kLayouts[3];
  const int SW = v.MonitorWidth, SH = v.MonitorHeight;
  const QString folder = ProgramDir() + QLatin1Char('/') + f.DenseFolder(v.LayoutFolder);
  for (const char* name : {"StartPic.BPF", "BGRND.BPF", "FINISH.BPF"}) {
    TPicture p;
    ASSERT_TRUE(LoadPictureFile(p, folder + QLatin1String(name), PictureKey)) << name;
    p.SetRatio(r);
    const QImage img = p.Image().convertToFormat(QImage::Format_ARGB32);
    const int left = SW / 2 - p.Width() / 2, top = SH / 2 - p.Height() / 2;
    // The picture's device pixels from where the toolkit puts its corner.
    const int dl = static_cast<int>(std::floor(left * r + 0.5)), dt = static_cast<int>(std::floor(top * r + 0.5));
    EXPECT_LE(dl, 0) << name;
    EXPECT_LE(dt, 0) << name;
    EXPECT_GE(dl + img.width(), m.width) << name;
    EXPECT_GE(dt + img.height(), m.height) << name;
    for (const Landmark& mark : kLandmarks) {
      if (QLatin1String(mark.file) != QLatin1String(name)) continue;
      const int sx = v.LayoutOriginX + Px(l, mark.x);
      const int sy = mark.anchor == Anchor::LayoutTop ? v.LayoutOriginY + Px(l, mark.y) : SH / 2 + Px(l, mark.y - 300);
      const int px = static_cast<int>(std::floor(sx * r + 0.5)) - dl,
                py = static_cast<int>(std::floor(sy * r + 0.5)) - dt;
      ASSERT_TRUE(img.rect().contains(px, py)) << name << " " << mark.what;
      const QRgb got = img.pixel(px, py);
      EXPECT_TRUE(Near(got, mark.colour)) << name << ": the " << mark.what << " is not at design " << mark.x << ","
                                          << mark.y << " (found #" << std::hex << (got & 0xffffff) << ")";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(DenseMonitors, DenseMonitorArt, ::testing::ValuesIn(kDenseMonitors), [](const auto& info) {
  return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
});

}  // namespace
