#include "shell/kiosk.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "platform/services.h"
#include "shell/layout.h"

namespace {
// The lock was asked for and not released: it is in force, or the lock
// service is taking it back (a window manager refuses a grab until the
// window is viewable, and X drops it whenever the window stops being so).
bool g_lockWanted = false;
QPointer<QWidget> g_lockWindow;
uint8_t g_cursorState = 255;  // not yet set
bool g_screenSaverHeld = false;
bool g_programEnding = false;
}  // namespace

void SetSystemKeysLocked(QWidget* window, bool on) {
  platform::KeyLock* lock = platform::services().keyLock;
  g_lockWindow = window;
  if (on) {
    // A missing lock service leaves the keys unlocked, silently.
    g_lockWanted = lock != nullptr;
    if (lock != nullptr) lock->Lock(window);
    return;
  }
  // Released also when the lock came only after a retry.
  if (!g_lockWanted) return;
  if (lock != nullptr) lock->Release();
  g_lockWanted = false;
}

void RelockSystemKeys(QWidget* window) {
  platform::KeyLock* lock = platform::services().keyLock;
  // A lock being taken back follows the window too: left on the old one,
  // its retries would take the keyboard from the new one.
  if (platform::IsWin9x() || !g_lockWanted || lock == nullptr) return;
  lock->Lock(window);  // the result is not looked at: the lock stays wanted
  g_lockWindow = window;
}

QWidget* LockWindow() { return g_lockWindow.data(); }
bool KeyLockWanted() { return g_lockWanted; }

bool KeyLockState() {
  platform::KeyLock* lock = platform::services().keyLock;
  return g_lockWanted && lock != nullptr && lock->Held();
}

void HoldOffScreenSaver() {
  if (auto* saver = platform::services().screenSaver) {
    saver->Hold();
    g_screenSaverHeld = true;
  }
}

void RestoreScreenSaver() {
  if (!g_screenSaverHeld) return;
  if (auto* saver = platform::services().screenSaver) saver->Restore();
  g_screenSaverHeld = false;
}

uint8_t CursorState() { return g_cursorState; }

void SetCursorShown(bool shown) {
  if ((g_cursorState == 0 && !shown) || (g_cursorState == 1 && shown)) return;
  if (!shown) {
    QApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
  } else if (g_cursorState == 0) {
    // Only the blank cursor we pushed is taken back; nothing else's.
    QApplication::restoreOverrideCursor();
  }
  g_cursorState = shown ? 1 : 0;
}

void CentreCursor() {
  const LayoutValues& v = Layout();
  if (auto* display = platform::services().display)
    display->SetCursorPos(v.MonitorLeft + v.MonitorWidth / 2, v.MonitorTop + v.MonitorHeight / 2);
}

bool ProgramEnding() { return g_programEnding; }
void SetProgramEnding(bool ending) { g_programEnding = ending; }

void WaitPumping(int ms) {
  if (g_programEnding) return;
  QElapsedTimer clock;
  clock.start();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  // A local loop woken by a precise single-shot timer: events are served
  // as they come, and the core sleeps in between.
  while (clock.elapsed() < ms && !g_programEnding) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(ms - clock.elapsed()), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    // Once the application's loop is quitting, a local loop refuses to run
    // (-1): waiting on would only spin.
    if (loop.exec() < 0) return;
  }
}

bool RunAndWait(const QString& program, const QString& parameters) {
  platform::Processes* processes = platform::services().processes;
  if (processes == nullptr || program.isEmpty()) return false;
  std::unique_ptr<platform::RunningProcess> running = processes->Start(program, parameters);
  if (!running) return false;
  QCoreApplication::processEvents();
  // The program that was started keeps running when this one is stopped.
  while (!g_programEnding && !running->WaitFor(200)) QCoreApplication::processEvents();
  return true;
}
