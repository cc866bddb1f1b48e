// Platform services built on Qt alone.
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

namespace platform {
namespace {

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
};

// The keyboard grab keeps window switching and closing keys (Alt+Tab,
// Alt+F4) away from the window manager. A window manager refuses the grab
// until the window is viewable, so a refused grab is retried for as long
// as the lock is wanted.
class QtKeyLock : public KeyLock {
 public:
  QtKeyLock() {
    retry_.setInterval(100);
    QObject::connect(&retry_, &QTimer::timeout, [this] {
      if (TryGrab()) retry_.stop();
    });
  }
  ~QtKeyLock() override { Release(); }

  bool Lock(QWidget* window) override {
    UngrabCurrent();
    window_ = window;
    const bool held = TryGrab();
    if (held) retry_.stop();
    else retry_.start();
    return held;
  }

  void Release() override {
    retry_.stop();
    UngrabCurrent();
    window_ = nullptr;
  }

 private:
  QWindow* Handle() const {
    if (!window_) return nullptr;
    return window_->window()->windowHandle();
  }
  bool TryGrab() {
    QWindow* h = Handle();
    if (h == nullptr || !h->isExposed()) return false;
    return h->setKeyboardGrabEnabled(true);
  }
  void UngrabCurrent() {
    if (QWindow* h = Handle()) h->setKeyboardGrabEnabled(false);
  }

  QPointer<QWidget> window_;
  QTimer retry_;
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
    box.exec();
  }
};

}  // namespace

std::unique_ptr<Display> MakeQtDisplay() { return std::make_unique<QtDisplay>(); }
std::unique_ptr<KeyLock> MakeQtKeyLock() { return std::make_unique<QtKeyLock>(); }
std::unique_ptr<Clipboard> MakeQtClipboard() { return std::make_unique<QtClipboard>(); }
std::unique_ptr<Processes> MakeLinuxProcesses() { return std::make_unique<LinuxProcesses>(); }
std::unique_ptr<MessageBoxes> MakeQtMessageBoxes() { return std::make_unique<QtMessageBoxes>(); }

}  // namespace platform
