// The main window's page switching, key routing and kiosk measures, with
// stand-in pages and fake platform services.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <optional>

#include "app/form_main.h"
#include "shell/errors.h"
#include "shell/fpagecontrol.h"
#include "shell/kiosk.h"
#include "shell/layout.h"
#include "sound/signals.h"
#include "support/fake_platform.h"

namespace {

// Stands in for a screen: it records every key code and sender that the main window forwards, so
// tests can check what arrived and from whom.
class RecordingPage : public TScreenForm {
 public:
  // SetUp passes an empty name and renames only the logo page afterwards.
  explicit RecordingPage(const QString& name) { setObjectName(name); }
  void FormKeyDown(QObject* sender, uint16_t& key, Qt::KeyboardModifiers) override {
    downs.push_back(key);
    senders.push_back(sender);
  }
  void FormKeyUp(QObject*, uint16_t& key, Qt::KeyboardModifiers) override { ups.push_back(key); }
  std::vector<uint16_t> downs, ups;
  std::vector<QObject*> senders;
};

// Builds a main window with three recording pages in its page control and registers the first as
// the logo sheet.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Settings the main window writes land in this test's temporary folder instead of the user's
    // own.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    main = std::make_unique<TFormMain>();
    // The pages are added in order: logo, menu, ticket.
    for (auto* p : {&logo, &menu, &ticket}) {
      *p = new RecordingPage(QString());
      main->FPC()->addWidget(*p);
    }
    logo->setObjectName(QStringLiteral("TabSheet_Logo"));
    // Registering the page as TabSheet_Logo is what makes the main window treat it as the logo,
    // whose keys go to no screen.
    App().TabSheet_Logo = logo;
    // SignalPlaying is global and one test sets it, so it is cleared on both sides of every test.
    SignalPlaying = false;
  }
  void TearDown() override {
    SignalPlaying = false;
    App() = AppWiring{};
  }
  // sendEvent delivers synchronously, so by the time Press returns the active page has recorded
  // both the down and the up.
  void Press(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent down(QEvent::KeyPress, qtKey, mods);
    QApplication::sendEvent(main.get(), &down);
    QKeyEvent up(QEvent::KeyRelease, qtKey, mods);
    QApplication::sendEvent(main.get(), &up);
  }

  QTemporaryDir config;
  fake::FakePlatform platform;
  std::unique_ptr<TFormMain> main;
  RecordingPage *logo = nullptr, *menu = nullptr, *ticket = nullptr;
};

// Only constructing the main window is needed for the screen saver to be held once.
TEST_F(MainWindowTest, HoldsTheScreenSaverOffFromCreation) { EXPECT_EQ(platform.screenSaver.holds, 1); }

// With no ActivatePage call the logo page stays current, and neither the down nor the up reaches
// it.
TEST_F(MainWindowTest, KeysOnTheLogoReachNoScreen) {
  Press(Qt::Key_Return);
  EXPECT_TRUE(logo->downs.empty());
  EXPECT_TRUE(logo->ups.empty());
}

TEST_F(MainWindowTest, KeysGoToTheActivePageWithTheMainWindowAsSender) {
  main->FPC()->ActivatePage(menu);
  Press(Qt::Key_Escape);
  // Qt keys arrive as numeric codes: Escape becomes 27, and the digit 3 becomes 51 (its character
  // code).
  ASSERT_EQ(menu->downs, std::vector<uint16_t>{27});
  EXPECT_EQ(menu->ups, std::vector<uint16_t>{27});
  // The page sees the main window as the sender, not itself.
  EXPECT_EQ(menu->senders.front(), main.get());
  EXPECT_TRUE(ticket->downs.empty());
  main->FPC()->ActivatePage(ticket);
  Press(Qt::Key_3);
  EXPECT_EQ(ticket->downs, std::vector<uint16_t>{51});
}

// FormKeyDown is called directly here, bypassing Qt events.
TEST_F(MainWindowTest, ForwardedKeyIsClearedAndSignalDropsKeyDownsOnly) {
  main->FPC()->ActivatePage(menu);
  uint16_t key = 13;
  main->FormKeyDown(menu, key, {});
  // After forwarding, the main window sets the key to 0.
  EXPECT_EQ(key, 0);
  SignalPlaying = true;
  key = 13;
  // While a signal plays, the key is still set to 0 but is not forwarded, so the press is lost.
  main->FormKeyDown(menu, key, {});
  EXPECT_EQ(key, 0);
  EXPECT_EQ(menu->downs.size(), 1u);  // the second press was lost
  // Assigning 13 yields an lvalue, which binds to the uint16_t& parameter.
  main->FormKeyUp(menu, key = 13, {});
  EXPECT_EQ(menu->ups.size(), 1u);  // key-up does not look at the signal
}

// Alt+F4 and Alt+Tab go to no page and close nothing.
TEST_F(MainWindowTest, AltF4AndAltTabDoNothing) {
  main->FPC()->ActivatePage(menu);
  Press(Qt::Key_F4, Qt::AltModifier);
  Press(Qt::Key_Tab, Qt::AltModifier);
  EXPECT_TRUE(menu->downs.empty());
  EXPECT_FALSE(main->close());  // a close not asked for by the quit path is refused
}

// What X reports for keys that have no code in the plain table: the screens
// get a code for each, down and up, so that any key-up counts.
TEST_F(MainWindowTest, KeysWithoutACodeOfTheirOwnStillReachTheScreen) {
  // A Qt key, the native scan code sent with it, and the code the page should get for both the
  // down and the up.
  struct Case {
    int qtKey;
    quint32 scanCode;
    uint16_t code;
  };
  // The Cyrillic letter uses the C key's scan code and gets that key's code, 67. The dead key and
  // the unknown key both get 255.
  const Case cases[] = {
      {Qt::Key_Comma, 59, 188},  // punctuation
      {0x0421, 54, 67},          // С of a Russian layout, on the C key
      {Qt::Key_Dead_Acute, 0, 255},
      {Qt::Key_unknown, 0, 255},
  };
  main->FPC()->ActivatePage(menu);
  for (const Case& c : cases) {
    menu->downs.clear();
    menu->ups.clear();
    // The scan code is passed as nativeScanCode; the native virtual key and native modifiers are
    // left at 0.
    QKeyEvent down(QEvent::KeyPress, c.qtKey, Qt::NoModifier, c.scanCode, 0, 0);
    QApplication::sendEvent(main.get(), &down);
    QKeyEvent up(QEvent::KeyRelease, c.qtKey, Qt::NoModifier, c.scanCode, 0, 0);
    QApplication::sendEvent(main.get(), &up);
    // On failure the Qt key is printed in hex to identify the case.
    EXPECT_EQ(menu->downs, std::vector<uint16_t>{c.code}) << std::hex << c.qtKey;
    EXPECT_EQ(menu->ups, std::vector<uint16_t>{c.code}) << std::hex << c.qtKey;
  }
}

TEST_F(MainWindowTest, AutoRepeatReleasesAreNotKeyUps) {
  main->FPC()->ActivatePage(menu);
  // The last argument marks the release as auto-repeat, so a held key yields no key-up until the
  // real release.
  QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QString(), true);
  QApplication::sendEvent(main.get(), &repeatUp);
  EXPECT_TRUE(menu->ups.empty());
}

// Locks the keys first, so the release has something to undo. CloseMain must then restore the
// screen saver once and leave the lock state off.
TEST_F(MainWindowTest, QuitPathRestoresEverything) {
  main->show();
  SetSystemKeysLocked(main.get(), true);
  main->CloseMain();
  EXPECT_EQ(platform.screenSaver.restores, 1);
  EXPECT_TRUE(platform.keyLock.calls.contains(QStringLiteral("release")));
  EXPECT_FALSE(KeyLockState());
}

// PageChanged fires only on a real change of page.
TEST(PageControl, ActivatingAPageChangesOnce) {
  TFPageControl fpc;
  QWidget* pages[3];
  for (auto& p : pages) {
    p = new QWidget;
    fpc.addWidget(p);
  }

  int changes = 0;
  QObject::connect(&fpc, &TFPageControl::PageChanged, [&] { ++changes; });
  fpc.ActivatePage(pages[1]);
  EXPECT_EQ(fpc.currentWidget(), pages[1]);
  EXPECT_EQ(changes, 1);

  fpc.ActivatePage(pages[1]);  // already active: nothing, no change event
  EXPECT_EQ(changes, 1);
}

// The state reads 255 before any call. Two hides set it to 0 and install a blank override cursor.
// One show sets it to 1 and removes the override, so hides do not stack.
TEST(Pointer, HiddenOnceAndShownAgain) {
  ASSERT_EQ(CursorState(), 255);
  SetCursorShown(false);
  SetCursorShown(false);
  EXPECT_EQ(CursorState(), 0);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BlankCursor);
  SetCursorShown(true);
  EXPECT_EQ(CursorState(), 1);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // hidden twice, one show brings it back
}

// The centre uses integer halves: x = 100 + 1281/2 = 100 + 640 = 740, and y = 0 + 1024/2 = 512.
// Layout is global, so it is reset at the end.
TEST(Pointer, CentreCursorUsesTheChosenMonitor) {
  fake::FakePlatform platform;
  Layout().MonitorLeft = 100;
  Layout().MonitorTop = 0;
  Layout().MonitorWidth = 1281;
  Layout().MonitorHeight = 1024;
  CentreCursor();
  EXPECT_EQ(platform.display.cursorX, 100 + 640);
  EXPECT_EQ(platform.display.cursorY, 512);
  Layout() = LayoutValues{};
}

// WaitPumping keeps serving events for at least 60 ms, so the 20 ms timer fires inside the wait.
TEST(WaitPumping, ServesTimersWhileWaiting) {
  QElapsedTimer clock;
  clock.start();
  bool fired = false;
  QTimer::singleShot(20, [&] { fired = true; });
  WaitPumping(60);
  EXPECT_TRUE(fired);
  EXPECT_GE(clock.elapsed(), 60);
}

// RunAndWait fails when the program cannot start and succeeds once the fake lets it start and end.
// The started line is the program, a space, then the arguments. An empty program name fails.
TEST(RunAndWait, FailsWhenTheProgramCannotStart) {
  fake::FakePlatform platform;
  platform.processes.startable = false;
  EXPECT_FALSE(RunAndWait(QStringLiteral("display-settings"), QString()));
  platform.processes.startable = true;
  platform.processes.waitsUntilEnd = 3;
  EXPECT_TRUE(RunAndWait(QStringLiteral("display-settings"), QStringLiteral("--page 3")));
  EXPECT_EQ(platform.processes.started.last(), QStringLiteral("display-settings --page 3"));
  EXPECT_FALSE(RunAndWait(QString(), QString()));  // none known on this desktop
}

// The error dialog runs modally: keys are sent once it is up.
void WhenDialogUp(TFrm_Error& dlg, std::function<void()> act) {
  QTimer::singleShot(0, &dlg, [&dlg, act] {
    if (dlg.isVisible()) act();
  });
}

// Members are built in declaration order, so the fake services exist before the dialog is
// constructed.
class ErrorDialogTest : public ::testing::Test {
 protected:
  fake::FakePlatform platform;
  TFrm_Error dlg;
};

// The dialog is a 22-pixel title strip above a 402×169 client area, 191 pixels tall in all.
TEST_F(ErrorDialogTest, LaidOutAsDesigned) {
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("ОШИБКА ПРИ ВЫПОЛНЕНИИ ПРОГРАММЫ"));
  // The client area below the dialog's own title strip.
  EXPECT_EQ(dlg.ClientArea->geometry(), QRect(0, 22, 402, 169));
  EXPECT_EQ(dlg.size(), QSize(402, 22 + 169));
  EXPECT_EQ(dlg.MemErrMsg->parentWidget(), dlg.ClientArea);
  // The title is drawn in the strip: white letters on the caption's blue.
  const QImage face = dlg.grab().toImage();
  // Scans the 246×16 region at x 4..249, y 4..19 (3936 pixels). A pixel counts as blue when its
  // blue exceeds its red by more than 40. Over 2000 blue means the strip is mostly caption blue;
  // over 100 white means letters are drawn.
  int white = 0, blue = 0;
  for (int y = 4; y < 20; ++y) {
    for (int x = 4; x < 250; ++x) {
      const QColor c = face.pixelColor(x, y);
      white += c == Qt::white;
      blue += c.blue() > c.red() + 40;
    }
  }
  EXPECT_GT(white, 100);
  EXPECT_GT(blue, 2000);
  EXPECT_EQ(dlg.MemErrMsg->geometry(), QRect(9, 8, 365, 105));
  EXPECT_EQ(dlg.bsSkinButton_Close->geometry(), QRect(143, 129, 116, 27));
  EXPECT_EQ(dlg.bsSkinButton_Close->text(), QStringLiteral("Закрыть"));
  EXPECT_TRUE(dlg.MemErrMsg->isReadOnly());
}

// A report before the main window is on screen (its place not known yet)
// is centred on the screen, not on a rectangle the window does not have.
TEST_F(ErrorDialogTest, CentredOnTheScreenWhileTheMainWindowIsNotShown) {
  // The owner is never shown. For a 1024×768 screen the top-left would be (512-201, 384-95) =
  // (311, 289).
  QWidget main;
  QRect where;
  WhenDialogUp(dlg, [&] {
    where = dlg.geometry();
    QTest::keyClick(dlg.bsSkinButton_Close, Qt::Key_Escape);
  });
  dlg.ShowReport(QStringLiteral("Ошибка чтения файла: LOGO.BPF"), &main);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(where.topLeft(), QPoint(screen.left() + screen.width() / 2 - dlg.width() / 2,
                                    screen.top() + screen.height() / 2 - dlg.height() / 2));
}

// Space, Escape and Return each end the modal report. Three reports give three beeps.
TEST_F(ErrorDialogTest, EachClosingKeyClosesItAndBeeps) {
  for (int key : {Qt::Key_Space, Qt::Key_Escape, Qt::Key_Return}) {
    WhenDialogUp(dlg, [&] { QTest::keyClick(dlg.bsSkinButton_Close, static_cast<Qt::Key>(key)); });
    dlg.ShowReport(QStringLiteral("Ошибка чтения файла: LOGO.BPF"), nullptr);
    EXPECT_FALSE(dlg.isVisible()) << key;
  }
  EXPECT_EQ(platform.display.beeps, 3);
}

// Neither Alt+F4 nor close() hides the dialog; Escape then ends its loop so ShowReport returns.
TEST_F(ErrorDialogTest, AltF4AndTheWindowManagerDoNotCloseIt) {
  bool stillOpen = false;
  WhenDialogUp(dlg, [&] {
    QTest::keyClick(dlg.bsSkinButton_Close, Qt::Key_F4, Qt::AltModifier);
    dlg.close();
    stillOpen = dlg.isVisible();
    QTest::keyClick(dlg.bsSkinButton_Close, Qt::Key_Escape);
  });
  dlg.ShowReport(QStringLiteral("x"), nullptr);
  EXPECT_TRUE(stillOpen);
}

// C copies the report between two lines of 58 dashes, every line ending in CRLF. The memo holds
// the two lines.
TEST_F(ErrorDialogTest, CCopiesTheWholeReportFramed) {
  WhenDialogUp(dlg, [&] {
    QTest::keyClick(dlg.bsSkinButton_Close, Qt::Key_C);
    QTest::keyClick(dlg.bsSkinButton_Close, Qt::Key_Escape);
  });
  dlg.ShowReport(QStringLiteral("Первая строка\r\nВторая строка"), nullptr);
  const QString sep(58, QLatin1Char('-'));
  EXPECT_EQ(platform.clipboard.text, sep + "\r\nПервая строка\r\nВторая строка\r\n" + sep + "\r\n");
  EXPECT_EQ(dlg.MemErrMsg->document()->blockCount(), 2);
}

// Under the offscreen platform, focus needs the dialog to be the active window. The selection runs
// from 0 to the end of the first word, so only "Ошибка" is copied.
TEST_F(ErrorDialogTest, MemoCopyTakesOnlyTheSelection) {
  WhenDialogUp(dlg, [&] {
    QTextCursor c = dlg.MemErrMsg->textCursor();
    c.setPosition(0);
    c.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
    dlg.MemErrMsg->setTextCursor(c);
    QApplication::setActiveWindow(&dlg);
    dlg.MemErrMsg->setFocus();
    ASSERT_TRUE(dlg.MemErrMsg->hasFocus());
    QTest::keyClick(dlg.MemErrMsg, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(dlg.bsSkinButton_Close, Qt::Key_Escape);
  });
  dlg.ShowReport(QStringLiteral("Ошибка чтения файла"), nullptr);
  EXPECT_EQ(platform.clipboard.text, QStringLiteral("Ошибка"));
}

// The lock moves from the main window to the dialog and back, and the main window ends up as the
// lock window. It is unlocked at the end so the global state does not carry into later tests.
TEST_F(ErrorDialogTest, KeyLockFollowsTheDialogAndComesBack) {
  QWidget mainWindow;
  mainWindow.setObjectName(QStringLiteral("FormMain"));
  SetSystemKeysLocked(&mainWindow, true);
  dlg.setObjectName(QStringLiteral("Frm_Error"));
  WhenDialogUp(dlg, [&] { QTest::keyClick(dlg.bsSkinButton_Close, Qt::Key_Escape); });
  dlg.ShowReport(QStringLiteral("x"), &mainWindow);
  EXPECT_EQ(platform.keyLock.calls, QStringList({"lock:FormMain", "lock:Frm_Error", "lock:FormMain"}));
  EXPECT_EQ(LockWindow(), &mainWindow);
  SetSystemKeysLocked(&mainWindow, false);
}

// The lock state is the lock's real state: a lock refused at first and
// taken by a later retry counts, is re-pointed and is released.
TEST(KeyLock, ALockTakenOnlyByARetryIsInForceFollowsTheDialogAndIsReleased) {
  // The first lock is refused, so the state reads off. Once the fake reports the grab held, the
  // state reads on and the lock can be re-pointed and released.
  fake::FakePlatform platform;
  platform.keyLock.lockResult = false;  // the window is not viewable yet
  QWidget mainWindow, dialog;
  mainWindow.setObjectName(QStringLiteral("FormMain"));
  dialog.setObjectName(QStringLiteral("Frm_Error"));
  SetSystemKeysLocked(&mainWindow, true);
  EXPECT_FALSE(KeyLockState());
  platform.keyLock.held = true;  // a retry took the grab
  EXPECT_TRUE(KeyLockState());
  RelockSystemKeys(&dialog);
  EXPECT_EQ(LockWindow(), &dialog);
  RelockSystemKeys(&mainWindow);
  SetSystemKeysLocked(&mainWindow, false);
  EXPECT_EQ(platform.keyLock.calls.join(QLatin1Char(' ')).toStdString(),
            "lock:FormMain lock:Frm_Error lock:FormMain release");
  EXPECT_FALSE(KeyLockState());
}

TEST(KeyLock, WithoutALockServiceNothingIsLockedOrReleased) {
  fake::FakePlatform platform;
  // The service set is copied, its key lock removed, and the copy installed.
  platform::Services s = platform::services();
  s.keyLock = nullptr;
  platform::setServices(s);
  QWidget mainWindow;
  SetSystemKeysLocked(&mainWindow, true);
  EXPECT_FALSE(KeyLockState());
  SetSystemKeysLocked(&mainWindow, false);
  EXPECT_TRUE(platform.keyLock.calls.isEmpty());
}

// Each case sets an application-wide cursor before the report, records the override shown while it
// is open and the dialog's own cursor, then clears all overrides.
TEST_F(ErrorDialogTest, ShowsTheDefaultCursorButKeepsAHiddenPointerHidden) {
  struct Case {
    const char* what;
    std::optional<Qt::CursorShape> before;  // the application-wide cursor
    std::optional<Qt::CursorShape> during;
  };
  const Case cases[] = {
      {"none set", std::nullopt, std::nullopt},
      {"a screen's busy cursor", Qt::WaitCursor, Qt::ArrowCursor},
      {"the pointer hidden by the kiosk", Qt::BlankCursor, Qt::BlankCursor},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.before) QGuiApplication::setOverrideCursor(QCursor(*c.before));
    std::optional<Qt::CursorShape> during;
    Qt::CursorShape own = Qt::BitmapCursor;
    WhenDialogUp(dlg, [&] {
      if (const QCursor* o = QGuiApplication::overrideCursor()) during = o->shape();
      own = dlg.testAttribute(Qt::WA_SetCursor) ? dlg.cursor().shape() : Qt::BitmapCursor;
      QTest::keyClick(dlg.bsSkinButton_Close, Qt::Key_Escape);
    });
    dlg.ShowReport(QStringLiteral("x"), nullptr);
    // A busy cursor gives way to the arrow, a blank pointer stays blank, and with no override none
    // is added.
    EXPECT_EQ(during, c.during);
    EXPECT_EQ(own, Qt::ArrowCursor) << "the dialog sets the arrow over itself";
    while (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
  }
}

// Only the title changes, gaining one leading space. The text, with its bare \r, passes unchanged.
TEST(WarningBox, TitleGetsALeadingSpace) {
  fake::FakePlatform platform;
  ShowWarningBox(QStringLiteral("Brimvale"), QStringLiteral("a\rb"), false);
  ASSERT_EQ(platform.messageBoxes.shown.size(), 1u);
  EXPECT_EQ(platform.messageBoxes.shown[0].first, QStringLiteral(" Brimvale"));
  EXPECT_EQ(platform.messageBoxes.shown[0].second, QStringLiteral("a\rb"));
}

}  // namespace
