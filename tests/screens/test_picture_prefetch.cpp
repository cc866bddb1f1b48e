// The start-up's pictures decoded ahead: the four layouts, run as the first
// show runs them, on real widgets with a copy of the shipped layout folders.
// Every picture they load must come from the cache (a picture declared for
// a later screen cannot go unnoticed), nothing declared for them may go
// unused, and what they show and report must be exactly what they show and
// report without a prefetch, also when files are missing or damaged.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "assets/picturefile.h"
#include "controls/image.h"
#include "screens/form_finish.h"
#include "screens/form_logo.h"
#include "screens/form_menu.h"
#include "screens/form_ticket.h"
#include "screens/layout_picture.h"
#include "shell/display_scale.h"
#include "shell/layout.h"
#include "shell/layout_pictures.h"
#include "shell/picture_cache.h"
#include "support/fake_main_window.h"
#include "support/fake_platform.h"

namespace {

QString ShippedProgramDir() {
  const char* dir = std::getenv("BRIMVALE_PROGRAM_DIR");
  return dir ? QString::fromLocal8Bit(dir) + QLatin1Char('/') : QString();
}

bool CopyFolder(const QString& from, const QString& to) {
  if (!QDir().mkpath(to)) return false;
  for (const QString& name : QDir(from).entryList(QDir::Files))
    if (!QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name)) return false;
  return true;
}

std::vector<std::string> Names(const std::vector<QString>& v) {
  std::vector<std::string> out;
  for (const QString& s : v) out.push_back(s.toStdString());
  return out;
}

// What the four layouts left: every image's picture (by page and name:
// kind, size, ratio and its pixels), the reports in their order, and what
// the prefetch served.
struct Outcome {
  std::map<std::string, std::string> pictures;
  std::vector<std::string> reports;
  StartupPictureCacheUse use;
};

std::string Fingerprint(const TPicture& p) {
  if (p.IsEmpty()) return "empty";
  const QImage& img = p.Image();
  const QByteArray pixels(reinterpret_cast<const char*>(img.constBits()), static_cast<qsizetype>(img.sizeInBytes()));
  return std::to_string(static_cast<int>(p.Kind())) + " " + std::to_string(p.PngColorType()) + " " +
         std::to_string(img.width()) + "x" + std::to_string(img.height()) + "@" + std::to_string(p.Ratio()) + " " +
         std::to_string(img.format()) + " " + std::to_string(qHash(pixels));
}

Outcome LayOut(const QString& programDir, QSize monitor, const ScaleFactor& f, bool prefetch) {
  LayoutValues& v = Layout();
  v = LayoutValues{};
  EXPECT_TRUE(ChooseLayout({{0, 0, monitor.width(), monitor.height(), true}}, v));
  v.LayoutScale = v.DesignScale();
  v.ProgramFolder = programDir;
  UseDensePictures(v, f);

  fake::FakePlatform platform;
  fake::MainWindow main;
  auto* logo = new TFormLogo;
  auto* menu = new TFormMenu;
  auto* ticket = new TFormTicket;
  auto* finish = new TFormFinish;
  const std::vector<QWidget*> pages{logo, menu, ticket, finish};
  for (QWidget* page : pages) main.AddPage(page);
  main.Install();
  if (prefetch) OpenStartupPictureCache(screens::StartupPictures());
  logo->LayoutLogo();
  menu->LayoutMenu();
  finish->LayoutFinish();
  ticket->LayoutTicket();

  Outcome out;
  out.use = CloseStartupPictureCache();
  for (QWidget* page : pages)
    for (auto* image : page->findChildren<TImage*>())
      out.pictures[page->objectName().toStdString() + "/" + image->objectName().toStdString()] =
          Fingerprint(image->Picture());
  for (const auto& r : main.reports) out.reports.push_back(r.message.toStdString() + (r.closeAfter ? " (closes)" : ""));
  Layout() = LayoutValues{};
  return out;
}

class PicturePrefetch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(ShippedProgramDir().isEmpty()) << "BRIMVALE_PROGRAM_DIR is not set";
    ASSERT_TRUE(dir_.isValid());
    for (const char* folder : {"FORM.D", "FORM.D@2x"})
      ASSERT_TRUE(CopyFolder(ShippedProgramDir() + QLatin1String(folder), Program() + QLatin1String(folder)));
  }
  QString Program() const { return dir_.path() + QLatin1Char('/'); }
  QTemporaryDir dir_;
};

struct Monitor {
  const char* what;
  QSize size;
  ScaleFactor factor;
};
const Monitor kPlain{"1280x1024", {1280, 1024}, ScaleFactor{}};
const Monitor kDense{"1920x1080 at 2x", {1920, 1080}, ScaleFactor{2, 1}};

TEST_F(PicturePrefetch, ServesEveryPictureTheLayoutsLoadAndShowsTheSame) {
  for (const Monitor& m : {kPlain, kDense}) {
    const Outcome without = LayOut(Program(), m.size, m.factor, false);
    const Outcome with = LayOut(Program(), m.size, m.factor, true);
    EXPECT_TRUE(without.reports.empty()) << m.what << ": " << without.reports.front();
    EXPECT_EQ(Names(with.use.missed), std::vector<std::string>{}) << m.what << ": loaded but not listed";
    EXPECT_EQ(Names(with.use.unused), std::vector<std::string>{}) << m.what << ": listed but never loaded";
    EXPECT_GT(with.use.served, 0) << m.what;
    EXPECT_EQ(with.reports, without.reports) << m.what;
    EXPECT_EQ(with.pictures, without.pictures) << m.what;
  }
}

// A file that is missing or will not decode fails and is reported just as
// without a prefetch, in the same order; a dense copy that will not load
// still gives way to the plain one.
TEST_F(PicturePrefetch, MissingOrDamagedFilesReportAsWithout) {
  const auto remove = [](const QString& path) { ASSERT_TRUE(QFile::remove(path)) << path.toStdString(); };
  const auto truncate = [](const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(f.size() / 2));
  };
  // A picture of the bitmap kind where a strip must be a strict PNG.
  const auto bitmap = [](const QString& path) {
    QImage img(40, 40, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(SaveImageAsPictureFile(img, path, PictureKind::Bitmap));
  };
  struct Case {
    const char* what;
    Monitor monitor;
    std::vector<std::pair<const char*, std::function<void(const QString&)>>> damage;  // file in the program folder
    std::vector<std::string> mustReport;
  };
  const std::string kRead = "Ошибка чтения файла: ";
  const std::vector<Case> cases = {
      {"missing logo and ticket background",
       kPlain,
       {{"FORM.D/LOGO.BPF", remove}, {"FORM.D/BGRND.BPF", remove}},
       {kRead + "LOGO.BPF", kRead + "BGRND.BPF (closes)"}},
      {"cut-short shared mark and strip",
       kPlain,
       {{"FORM.D/CAY.BPF", truncate}, {"FORM.D/BtnClose.BPF", truncate}},
       {kRead + "BtnClose.BPF", kRead + "CAY.BPF"}},
      {"strips of the wrong kind",
       kPlain,
       {{"FORM.D/QBD.BPF", bitmap}, {"FORM.D/RetryNo.BPF", bitmap}},
       {kRead + "RetryNo.BPF", kRead + "QBD.BPF (closes)"}},
      {"dense copies missing or cut short, plain copies there",
       kDense,
       {{"FORM.D@2x/StartPic.BPF", remove}, {"FORM.D@2x/BTNAPPLY.BPF", truncate}},
       {}},
      {"dense and plain copy both missing",
       kDense,
       {{"FORM.D@2x/HELP.BPF", remove}, {"FORM.D/HELP.BPF", remove}},
       {kRead + "HELP.BPF (closes)"}},
  };
  for (const Case& c : cases) {
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    const QString root = program.path() + QLatin1Char('/');
    for (const char* folder : {"FORM.D", "FORM.D@2x"})
      ASSERT_TRUE(CopyFolder(Program() + QLatin1String(folder), root + QLatin1String(folder)));
    for (const auto& [file, damage] : c.damage) damage(root + QLatin1String(file));

    const Outcome without = LayOut(root, c.monitor.size, c.monitor.factor, false);
    const Outcome with = LayOut(root, c.monitor.size, c.monitor.factor, true);
    for (const std::string& report : c.mustReport)
      EXPECT_NE(std::find(without.reports.begin(), without.reports.end(), report), without.reports.end())
          << c.what << ": no report " << report;
    if (c.mustReport.empty()) {
      EXPECT_TRUE(without.reports.empty()) << c.what << ": " << without.reports.front();
    }
    EXPECT_EQ(with.reports, without.reports) << c.what;
    EXPECT_EQ(with.pictures, without.pictures) << c.what;
    EXPECT_EQ(Names(with.use.missed), std::vector<std::string>{}) << c.what;
  }
}

}  // namespace
