#include "app/monitor_watcher.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include "platform/linux_services.h"
#include "platform/start_anew.h"
#include "platform/system_log.h"
#include "platform/x11_monitor.h"
#include "shell/layout.h"
#include "shell/layout_pictures.h"

TMonitorWatcher::TMonitorWatcher(QWidget* window, QWidget* pages, Host host)
    : QObject(window), window_(window), pages_(pages), host_(std::move(host)) {
  // A window manager may place the window anew after a screen change (or
  // move it on request): the window is checked again after each move and
  // resize too.
  window_->installEventFilter(this);
}

bool TMonitorWatcher::eventFilter(QObject* watched, QEvent* e) {
  if (watched == window_ && (e->type() == QEvent::Move || e->type() == QEvent::Resize)) ScheduleScreenCheck();
  return QObject::eventFilter(watched, e);
}

void TMonitorWatcher::Start() {
  started_ = true;
  const auto watch = [this](QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, &TMonitorWatcher::ScheduleScreenCheck);
  };
  for (QScreen* screen : QGuiApplication::screens()) watch(screen);
  connect(qApp, &QGuiApplication::screenAdded, this, [this, watch](QScreen* screen) {
    watch(screen);
    ScheduleScreenCheck();
  });
  connect(qApp, &QGuiApplication::screenRemoved, this, &TMonitorWatcher::ScheduleScreenCheck);
  connect(qApp, &QGuiApplication::primaryScreenChanged, this, &TMonitorWatcher::ScheduleScreenCheck);
}

void TMonitorWatcher::ScheduleScreenCheck() {
  if (screenCheckPending_ || !started_ || host_.closed()) return;
  screenCheckPending_ = true;
  // The screen's own events (several per change) come first.
  QTimer::singleShot(50, this, [this] {
    screenCheckPending_ = false;
    CoverScreen();
  });
}

void TMonitorWatcher::CoverScreen() {
  auto* display = platform::services().display;
  if (display == nullptr || host_.closed() || !window_->isVisible()) return;
  LayoutValues now;
  ChooseLayout(display->Monitors(), now);  // the monitor, also one too small for a layout
  if (now.MonitorWidth <= 0 || now.MonitorHeight <= 0) return;
  const QRect monitor(now.MonitorLeft, now.MonitorTop, now.MonitorWidth, now.MonitorHeight);
  const LayoutValues& v = Layout();
  const bool sameSize = monitor.size() == QSize(v.MonitorWidth, v.MonitorHeight);
  if (window_->geometry() != monitor) window_->setGeometry(monitor);
  // The pages keep the size they were laid out for, centred; the black
  // main window fills the rest, and cuts what a smaller screen cannot show.
  const QRect pages((monitor.width() - v.MonitorWidth) / 2, (monitor.height() - v.MonitorHeight) / 2, v.MonitorWidth,
                    v.MonitorHeight);
  if (pages_->geometry() != pages) pages_->setGeometry(pages);
  window_->update();
  if (sameSize) {
    newLayoutPending_ = false;
    return;
  }
  newLayoutPending_ = true;
  if (host_.onMenu()) ApplyNewLayout();
}

void TMonitorWatcher::ApplyNewLayout() {
  if (!newLayoutPending_ || host_.closed()) return;
  newLayoutPending_ = false;
  auto* display = platform::services().display;
  if (display == nullptr) return;
  LayoutValues next;
  next.ProgramFolder = Layout().ProgramFolder;
  // The toolkit's scale came with the application object and stays; a
  // monitor that calls for another one takes a fresh start, which loses
  // nothing here on the menu.
  if (StartAnewForNewScale()) return;
  // Too small a screen for any layout: the current one stays, centred and
  // cut, rather than ending a program that was running.
  if (!ChooseLayout(display->Monitors(), next)) return;
  next.LayoutScale = next.DesignScale();
  UseDensePictures(next, PictureFactorFor(ToolkitPixelRatio()));
  Layout() = next;
  window_->setGeometry(next.MonitorLeft, next.MonitorTop, next.MonitorWidth, next.MonitorHeight);
  pages_->setGeometry(0, 0, next.MonitorWidth, next.MonitorHeight);
  // The menu shows now; each other page is laid out for the new size when
  // it is next asked for, so that the menu does not wait for all of them.
  host_.markOthersStale();
  host_.layOutMenu();
  window_->update();
}

void TMonitorWatcher::AllowStartAnew(ScaleFactor scale, const QString& programFile) {
  scale_ = scale;
  programFile_ = programFile;
}

bool TMonitorWatcher::StartAnewForNewScale() {
  if (programFile_.isEmpty() || host_.closed()) return false;
  const std::optional<platform::MonitorInfo> primary = platform::PrimaryMonitorFromX11();
  if (!primary) return false;
  const std::optional<ScaleFactor> next = ScaleForNewMonitor(scale_, primary->width, primary->height);
  if (!next) return false;
  // A report or another modal wait is open: the fresh start would end it
  // unseen. It comes once the menu is left to itself again.
  if (QApplication::activeModalWidget() != nullptr || QThread::currentThread()->loopLevel() > 1) {
    newLayoutPending_ = true;
    QTimer::singleShot(1000, this, [this] {
      if (host_.onMenu()) ApplyNewLayout();
    });
    return true;
  }
  const QString change = QStringLiteral("the monitor is now %1x%2, which takes the scale %3 instead of %4")
                             .arg(primary->width)
                             .arg(primary->height)
                             .arg(next->Value())
                             .arg(scale_.Value());
  // A program file gone or replaced half-way (an update under way): the
  // new layout at the running scale rather than no trainer at all.
  if (access(programFile_.toLocal8Bit().constData(), X_OK) != 0) {
    platform::SystemLog(platform::LogPriority::Warning,
                        change + QStringLiteral(", but the program file cannot be started; the scale stays"));
    return false;
  }
  platform::SystemLog(platform::LogPriority::Info, change + QStringLiteral(": the trainer starts anew"));
  // Black over the whole screen until the new window shows.
  platform::RaiseCurtain();
  host_.closeForNewScale();
  return true;
}
