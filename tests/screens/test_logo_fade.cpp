// The logo screen: its layout per layout, the 100 ms start, the waits and
// the 16-step fade, and the hand-over to the menu with the pointer centred
// and shown. The timer is driven directly and the waits are recorded.
#include <gtest/gtest.h>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include "assets/picturefile.h"
#include "controls/image.h"
#include "controls/label.h"
#include "controls/shape.h"
#include "screens/form_logo.h"
#include "screens/screen_host.h"
#include "shell/kiosk.h"
#include "shell/layout.h"
#include "support/fake_main_window.h"
#include "support/fake_platform.h"

namespace {

class MenuPage : public TScreenForm {
 public:
  MenuPage() { setObjectName(QStringLiteral("TabSheet_Menu")); }
  void FormKeyDown(QObject*, uint16_t&, Qt::KeyboardModifiers) override {}
  void FormKeyUp(QObject*, uint16_t&, Qt::KeyboardModifiers) override {}
};

class LogoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    main.Install();
  }

  // Lays a logo form out for a monitor of width x height.
  void UseMonitor(int width, int height, bool withLogo = true) {
    LayoutValues& v = Layout();
    v = LayoutValues{};
    ASSERT_TRUE(ChooseLayout({{0, 0, width, height, true}}, v));
    v.LayoutScale = v.DesignScale();
    v.ProgramFolder = dir.path() + QLatin1Char('/');
    const QString folder = v.ProgramFolder + v.LayoutFolder;
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::remove(folder + QStringLiteral("LOGO.BPF"));
    if (withLogo) {
      QImage logo(400, 200, QImage::Format_RGB32);
      logo.fill(QColor(20, 60, 140));
      ASSERT_TRUE(SaveImageAsPictureFile(logo, folder + QStringLiteral("LOGO.BPF"), PictureKind::Png));
    }
  }

  QTemporaryDir dir;
  fake::FakePlatform platform;
  fake::MainWindow main;
};

TEST_F(LogoTest, LayoutPerMonitor) {
  struct Case {
    int w, h;
    int fontHeight, siteLeft;  // siteLeft without the layout origin
  };
  // 1920x1080 takes the 1280x1024 layout, centred: origin 320, 28.
  for (const Case& c :
       {Case{800, 600, -16, 310}, Case{1024, 768, -20, 397}, Case{1280, 1024, -26, 496}, Case{1920, 1080, -26, 496}}) {
    SCOPED_TRACE(c.w);
    UseMonitor(c.w, c.h);
    TFormLogo logo;
    logo.resize(c.w, c.h);
    main.reports.clear();
    logo.LayoutLogo();
    const LayoutValues& v = Layout();
    EXPECT_EQ(logo.L_Site->FontHeight(), c.fontHeight);
    EXPECT_EQ(logo.L_Site->x(), c.siteLeft + v.LayoutOriginX);
    EXPECT_EQ(logo.L_Site->y(), R(84) + c.h / 2);
    EXPECT_TRUE(logo.L_Site->Bold());
    EXPECT_FALSE(logo.L_Site->Transparent());
    EXPECT_EQ(logo.L_Site->FontColor(), QColor(Qt::white));
    EXPECT_EQ(logo.L_Site->Color(), QColor(Qt::white));
    EXPECT_FALSE(logo.L_Site->Caption().isEmpty());
    EXPECT_EQ(logo.ImgLogo->geometry(), QRect(c.w / 2 - 200, c.h / 2 - 100, 400, 200));
    EXPECT_EQ(logo.ShapeBackground->geometry(), QRect(0, 0, c.w, c.h));
    EXPECT_EQ(logo.ShapeBackground->BrushColor(), QColor(Qt::white));
    EXPECT_TRUE(main.reports.empty());
  }
}

TEST_F(LogoTest, MissingLogoIsReportedAndTheAddressStillShows) {
  UseMonitor(800, 600, false);
  TFormLogo logo;
  logo.LayoutLogo();
  ASSERT_EQ(main.reports.size(), 1u);
  EXPECT_EQ(main.reports[0].message, QStringLiteral("Ошибка чтения файла: LOGO.BPF"));
  EXPECT_FALSE(main.reports[0].closeAfter);
  EXPECT_TRUE(logo.ImgLogo->Picture().IsEmpty());
  EXPECT_EQ(logo.L_Site->x(), 310);
}

TEST_F(LogoTest, FadeTimingLastGreyAndHandOver) {
  UseMonitor(1024, 768);
  auto* logo = new TFormLogo;
  auto* menu = new MenuPage;
  main.AddPage(logo);
  main.AddPage(menu);
  main.Install();
  logo->LayoutLogo();

  std::vector<int> waits;
  std::vector<QColor> greys;
  std::vector<QWidget*> pages;
  logo->Hooks.Wait = [&](int ms) {
    waits.push_back(ms);
    greys.push_back(logo->L_Site->FontColor());
    pages.push_back(main.FPC()->currentWidget());
  };

  EXPECT_FALSE(logo->TimerLogo->isActive());
  SetCursorShown(false);  // the main window's first activation hides it
  main.Window()->show();  // the logo page is shown first
  ASSERT_TRUE(logo->TimerLogo->isActive());
  EXPECT_EQ(logo->TimerLogo->interval(), 100);
  EXPECT_TRUE(waits.empty());

  logo->TimerLogoTimer();
  EXPECT_FALSE(logo->TimerLogo->isActive());

  std::vector<int> expected{500};
  expected.insert(expected.end(), 16, 32);
  expected.push_back(2000);
  EXPECT_EQ(waits, expected);
  int total = 100;
  for (int ms : waits) total += ms;
  EXPECT_EQ(total, 3112);

  // During the fade: greys 250, 240, ... 100, one per 32 ms step.
  ASSERT_EQ(greys.size(), 18u);
  EXPECT_EQ(greys[0], QColor(Qt::white));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(greys[1 + i], QColor(250 - 10 * i, 250 - 10 * i, 250 - 10 * i)) << i;
  EXPECT_EQ(logo->L_Site->FontColor(), QColor(100, 100, 100));

  // The menu comes only after the last wait, with the pointer centred.
  for (QWidget* p : pages) EXPECT_EQ(p, logo);
  EXPECT_EQ(main.FPC()->currentWidget(), menu);
  EXPECT_EQ(platform.display.cursorX, 512);
  EXPECT_EQ(platform.display.cursorY, 384);
  EXPECT_EQ(CursorState(), 1);

  // It runs once: showing the logo page again starts nothing.
  waits.clear();
  main.FPC()->ActivatePage(logo);
  EXPECT_FALSE(logo->TimerLogo->isActive());
}

}  // namespace
