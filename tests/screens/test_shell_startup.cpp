// The main window's first show and its termination path, with the real
// logo form and error dialog, fake platform services and an empty program
// folder (so every picture load reports).
#include <gtest/gtest.h>
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include "app/form_main.h"
#include "screens/form_logo.h"
#include "shell/errors.h"
#include "shell/fpagecontrol.h"
#include "shell/kiosk.h"
#include "shell/layout.h"
#include "support/fake_platform.h"

namespace {

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    LayoutValues& v = Layout();
    v = LayoutValues{};
    ASSERT_TRUE(ChooseLayout({{0, 0, 1024, 768, true}}, v));
    v.LayoutScale = v.DesignScale();
    v.ProgramFolder = dir.path() + QLatin1Char('/');  // no pictures in it
    main = std::make_unique<TFormMain>();
    logo = new TFormLogo;
    error = new TFrm_Error;
    main->SetForms(logo, nullptr, nullptr, nullptr, error);
  }
  void TearDown() override {
    // The poll looks at the dialog, which goes below; on a slow machine it
    // would otherwise tick once more in the loop at the end.
    poll.stop();
    logo->TimerLogo->stop();
    main.reset();
    delete error;
    SetProgramEnding(false);
    App() = AppWiring{};
    // A termination ends the application's loop for good, so that every
    // later local loop refuses to run; a fresh run of it clears that for
    // the tests that follow.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
  }

  // Runs act on every report while it is open (polled from inside the
  // dialog's loop); a report still open after two seconds is closed, and
  // counted in leftOpen, so that a failing run still ends.
  void OnEachReport(std::function<void()> act) {
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [this, act] {
      if (!error->isVisible()) return;
      if (++ticksOpen > 200) {
        ++leftOpen;
        ticksOpen = 0;
        error->FormKeyDown(13);
        return;
      }
      act();
    });
    poll.start();
  }

  QTemporaryDir dir;
  fake::FakePlatform platform;
  std::unique_ptr<TFormMain> main;
  TFormLogo* logo = nullptr;
  TFrm_Error* error = nullptr;
  QTimer poll;
  int ticksOpen = 0;
  int leftOpen = 0;
};

// The report of a missing logo opens during the first show: the logo's
// sequence must not run inside it, or it would be over before its page is
// activated and never run again.
TEST_F(StartupTest, TheLogoStartsOnlyWhenTheFirstShowActivatesItsPage) {
  int reports = 0;
  bool logoRanDuringAReport = false;
  OnEachReport([&] {
    ++reports;
    logoRanDuringAReport = logoRanDuringAReport || logo->TimerLogo->isActive() || logo->isVisible();
    error->FormKeyDown(13);
  });
  main->show();
  EXPECT_EQ(reports, 1);
  EXPECT_FALSE(logoRanDuringAReport);
  EXPECT_EQ(main->FPC()->currentWidget(), logo);
  EXPECT_TRUE(logo->isVisible());
  EXPECT_TRUE(logo->TimerLogo->isActive());
}

// SIGTERM while a report is open: the report's loop ends, the close-down
// gives the keys and the screen saver back, and from then on no wait waits
// and no report opens.
TEST_F(StartupTest, TerminationEndsAnOpenReportAndEverythingAfterIt) {
  int reports = 0;
  OnEachReport([&] {
    ++reports;
    SetSystemKeysLocked(main.get(), true);
    main->Terminate();
  });
  main->show();  // LayoutLogo reports LOGO.BPF
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(leftOpen, 0);
  EXPECT_FALSE(error->isVisible());
  EXPECT_TRUE(main->Closed());
  EXPECT_TRUE(platform.keyLock.calls.contains(QStringLiteral("release")));
  EXPECT_EQ(platform.screenSaver.restores, 1);

  main->ReportError(QStringLiteral("Ошибка чтения файла: StartPic.BPF"), false);
  EXPECT_EQ(reports, 1);
  bool served = false;
  QTimer::singleShot(0, [&] { served = true; });
  WaitPumping(1000);  // returns at once, serving nothing
  EXPECT_FALSE(served);
  QCoreApplication::processEvents();
}

}  // namespace
