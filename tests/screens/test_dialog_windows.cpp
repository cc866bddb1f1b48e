// The two programs' dialogs as windows: whatever minimises them (a window
// manager's button, key or request arrives as a minimised window state),
// they are back on screen at once.
#include <gtest/gtest.h>
#include <QDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>

#include "shell/errors.h"
#include "soundsetup/main_u.h"
#include "support/fake_platform.h"

namespace {

TEST(DialogWindows, AMinimisedDialogComesBackAtOnce) {
  fake::FakePlatform platform;
  QTemporaryDir config;
  const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  struct Case {
    const char* what;
    std::function<std::unique_ptr<QWidget>()> make;
  };
  const Case cases[] = {
      {"the error dialog", [] { return std::make_unique<TFrm_Error>(); }},
      {"soundsetup", [] { return std::make_unique<TFrmSetupBeep>(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<QWidget> dialog = c.make();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    dialog->setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isMinimized(); }, 2000));
    EXPECT_TRUE(dialog->isVisible());
  }
  qputenv("XDG_CONFIG_HOME", previous);
}

}  // namespace
