// Platform services built on Qt alone.
#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "platform/linux_services.h"
#include "platform/pin_requests.h"
#include "platform/system_log.h"

#include <xcb/xcb.h>

namespace platform {
namespace {

// Brings the pinned window back when the window manager hides it: X gives
// no way to forbid minimise or show-desktop, so they are undone at once.
// Its desktop and its states are watched too: a window manager's binding
// can send it to one desktop or take its "above" away, and both are asked
// back at once.
class WindowPin : public QObject, public QAbstractNativeEventFilter {
 public:
  explicit WindowPin(QWidget* window) : window_(window) {
    native_ = window->winId();  // creates the native window if need be
    PinX11Window(native_);
    desktopAtom_ = X11Atom("_NET_WM_DESKTOP");
    stateAtom_ = X11Atom("_NET_WM_STATE");
    handle_ = window->windowHandle();
    if (handle_ == nullptr) return;
    handle_->installEventFilter(this);
    connect(handle_, &QWindow::windowStateChanged, this, [this] { ScheduleBringBack(); });
    QAbstractEventDispatcher::instance()->installNativeEventFilter(this);
  }
  ~WindowPin() override {
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->removeNativeEventFilter(this);
  }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    // Only the desktop and the states are the pin's; the program's other
    // properties (and the window manager's) change without its asking.
    const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
    if (change->window == native_ && (change->atom == desktopAtom_ || change->atom == stateAtom_)) ScheduleRepin();
    return false;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == handle_ && e->type() == QEvent::Expose) ScheduleBringBack();
    return false;
  }

 private:
  bool Hidden() const { return handle_->windowStates().testFlag(Qt::WindowMinimized) || !handle_->isExposed(); }
  void ScheduleBringBack() {
    // An expose of a window that was never mapped, or one the program
    // itself hides (at its end), is left alone.
    if (!window_ || !handle_ || !window_->isVisible() || !Hidden() || pending_) return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
      pending_ = false;
      if (!window_ || !handle_ || !window_->isVisible() || !Hidden()) return;
      if (handle_->windowStates().testFlag(Qt::WindowMinimized))
        window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
      ShowX11WindowAgain(window_->winId());
      // A report open over the window stays over it.
      QWidget* modal = QApplication::activeModalWidget();
      if (modal != nullptr && modal != window_ && modal->isVisible()) ShowX11WindowAgain(modal->winId());
    });
  }

  // Each writing of the states is read whole, and only what is missing is
  // asked back: the window manager's answer is one more writing, which
  // then finds nothing missing (or, from a window manager that will not
  // keep a state, the same part missing again, which PinRequests gives up
  // on). The window is activated only when the program lost the focus or
  // the window its place on the desktops or at the top: activating it
  // otherwise restacks it and, under some window managers, writes its
  // states once more.
  void ScheduleRepin() {
    if (repinPending_) return;
    repinPending_ = true;
    QTimer::singleShot(0, this, [this] {
      repinPending_ = false;
      if (!window_ || !window_->isVisible()) return;
      const unsigned lost = LostX11Pin(native_);
      const PinRequests::Step step = requests_.OnStates(lost);
      for (unsigned part = 1; part & kPinAllParts; part <<= 1) {
        if (step.refused & part)
          SystemLog(LogPriority::Warning, QStringLiteral("the window manager does not keep %1 for the window; "
                                                         "the keyboard and pointer grabs hold the kiosk without it")
                                              .arg(QLatin1String(PinPartName(part))));
      }
      AskX11PinBack(native_, step.ask);
      const bool lostPlace = (step.ask & (kPinAllDesktops | kPinNotBelow)) != 0;
      if (lostPlace || (step.ask != 0 && QGuiApplication::focusWindow() == nullptr)) ShowX11WindowAgain(native_);
    });
  }

  QPointer<QWidget> window_;
  QPointer<QWindow> handle_;
  unsigned long native_ = 0;
  uint32_t desktopAtom_ = 0;
  uint32_t stateAtom_ = 0;
  PinRequests requests_;
  bool pending_ = false;
  bool repinPending_ = false;
};

class QtDisplay : public Display {
 public:
  std::vector<MonitorInfo> Monitors() override {
    std::vector<MonitorInfo> result;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* s : QGuiApplication::screens()) {
      const QRect g = s->geometry();  // the whole monitor, not its work area
      result.push_back({g.left(), g.top(), g.width(), g.height(), s == primary});
    }
    return result;
  }
  void SetCursorPos(int x, int y) override { QCursor::setPos(x, y); }
  void DefaultBeep() override { QApplication::beep(); }
  void PinWindow(QWidget* window) override {
    if (window != nullptr && QGuiApplication::platformName() == QLatin1String("xcb"))
      pins_.push_back(std::make_unique<WindowPin>(window));
  }

 private:
  std::vector<std::unique_ptr<WindowPin>> pins_;
};

// The keyboard grab keeps window switching and closing keys (Alt+Tab,
// Alt+F4) away from the window manager. X refuses the grab while the window
// is not viewable and drops it whenever the window stops being viewable
// (minimise, desktop switch, show-desktop) or a pop-up menu of ours takes it
// and lets it go; nothing tells the program so. The grab is therefore taken
// again on every sign that it may be possible (the window mapped, exposed or
// focused, a pop-up closed) and checked a few times a second, and Held()
// answers what the last attempt found. The pointer is held the same way:
// a window manager's mouse bindings (Alt+wheel switches desktops, Alt+drag
// moves windows) are passive grabs, which never fire while a client holds
// the pointer; the program's own windows still get their clicks.
class QtKeyLock : public QObject, public KeyLock {
 public:
  QtKeyLock() {
    check_.setInterval(250);
    connect(&check_, &QTimer::timeout, this, [this] { Refresh(); });
  }
  ~QtKeyLock() override { Release(); }

  bool Lock(QWidget* window) override {
    // Grabbing for the new window moves the grab in one step; letting go
    // of the old one first would leave a moment with the keys free.
    window_ = window;
    held_ = false;
    if (!filtering_) {
      qApp->installEventFilter(this);
      filtering_ = true;
    }
    Refresh();
    check_.start();
    return held_;
  }

  void Release() override {
    check_.stop();
    if (filtering_ && qApp != nullptr) qApp->removeEventFilter(this);
    filtering_ = false;
    if (QWindow* h = Handle()) h->setKeyboardGrabEnabled(false);
    if (window_) UngrabX11Pointer();
    window_ = nullptr;
    held_ = false;
  }

  bool Held() const override { return held_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    switch (e->type()) {
      case QEvent::Expose:
      case QEvent::Show:
      case QEvent::FocusIn:
      case QEvent::WindowActivate:
        if (watched == Handle() || watched == window_.data()) ScheduleRefresh();
        break;
      case QEvent::Hide:
        // A pop-up menu took the grab for itself and let it go on closing.
        if (auto* w = qobject_cast<QWidget*>(watched); w != nullptr && w->windowType() == Qt::Popup) ScheduleRefresh();
        break;
      default: break;
    }
    return false;
  }

 private:
  QWindow* Handle() const {
    if (!window_) return nullptr;
    return window_->window()->windowHandle();
  }
  void ScheduleRefresh() {
    if (pending_) return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
      pending_ = false;
      Refresh();
    });
  }
  void Refresh() {
    if (!window_) return;
    // An open pop-up menu of ours holds the grab (the lock stands); taking
    // it back now would leave the menu without its keys.
    if (QApplication::activePopupWidget() != nullptr) return;
    QWindow* h = Handle();
    held_ = h != nullptr && h->setKeyboardGrabEnabled(true);
    if (held_ && QGuiApplication::platformName() == QLatin1String("xcb")) GrabX11Pointer(h->winId());
  }

  QPointer<QWidget> window_;
  QTimer check_;
  bool held_ = false;
  bool pending_ = false;
  bool filtering_ = false;
};

class QtClipboard : public Clipboard {
 public:
  void SetText(const QString& text) override { QGuiApplication::clipboard()->setText(text); }
};

class QtRunningProcess : public RunningProcess {
 public:
  explicit QtRunningProcess(std::unique_ptr<QProcess> p) : process_(std::move(p)) {}
  ~QtRunningProcess() override {
    // The caller stopped waiting: leave the program running on its own.
    if (process_->state() != QProcess::NotRunning) process_->setParent(nullptr), process_.release();
  }
  bool WaitFor(int ms) override {
    if (process_->state() == QProcess::NotRunning) return true;
    return process_->waitForFinished(ms);
  }

 private:
  std::unique_ptr<QProcess> process_;
};

class LinuxProcesses : public Processes {
 public:
  std::unique_ptr<RunningProcess> Start(const QString& program, const QString& parameters) override {
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) return nullptr;
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // Arguments are passed as a list, never through a shell.
    process->start(path, QProcess::splitCommand(parameters));
    if (!process->waitForStarted(5000)) return nullptr;
    return std::make_unique<QtRunningProcess>(std::move(process));
  }

  std::pair<QString, QString> DisplaySettingsCommand() override {
    // The display-settings programs of the common desktops, the most
    // specific first.
    static const std::pair<const char*, const char*> kKnown[] = {
        {"gnome-control-center", "display"},
        {"cinnamon-settings", "display"},
        {"xfce4-display-settings", ""},
        {"mate-display-properties", ""},
        {"kcmshell6", "kcm_kscreen"},
        {"kcmshell5", "kcm_kscreen"},
        {"lxqt-config-monitor", ""},
        {"lxrandr", ""},
        {"arandr", ""},
    };
    for (const auto& [program, params] : kKnown) {
      if (!QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
        return {QString::fromLatin1(program), QString::fromLatin1(params)};
    }
    return {};
  }
};

class QtMessageBoxes : public MessageBoxes {
 public:
  void ShowWarning(const QString& title, const QString& text) override {
    QMessageBox box(QMessageBox::Warning, title, QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')),
                    QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // The warning holds the keys while it is open, as the program's other
    // reports do; a lock another window holds is left to it.
    KeyLock* lock = services().keyLock;
    const bool lockHere = lock != nullptr && !lock->Held();
    if (lockHere) lock->Lock(&box);
    box.exec();
    if (lockHere) lock->Release();
  }
};

}  // namespace

std::unique_ptr<Display> MakeQtDisplay() { return std::make_unique<QtDisplay>(); }
std::unique_ptr<KeyLock> MakeQtKeyLock() { return std::make_unique<QtKeyLock>(); }
std::unique_ptr<Clipboard> MakeQtClipboard() { return std::make_unique<QtClipboard>(); }
std::unique_ptr<Processes> MakeLinuxProcesses() { return std::make_unique<LinuxProcesses>(); }
std::unique_ptr<MessageBoxes> MakeQtMessageBoxes() { return std::make_unique<QtMessageBoxes>(); }

}  // namespace platform
