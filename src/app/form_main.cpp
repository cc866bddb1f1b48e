#include "app/form_main.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include "app/monitor_watcher.h"
#include "app/startup_times.h"
#include "platform/linux_services.h"
#include "platform/speech.h"
#include "platform/start_anew.h"
#include "platform/system_log.h"
#include "screens/form_finish.h"
#include "screens/form_logo.h"
#include "screens/form_menu.h"
#include "screens/form_ticket.h"
#include "screens/read_aloud.h"
#include "shell/display_scale.h"
#include "shell/errors.h"
#include "shell/fpagecontrol.h"
#include "shell/keys.h"
#include "shell/kiosk.h"
#include "shell/layout.h"
#include "shell/termination.h"
#include "sound/settings.h"
#include "sound/signals.h"

TFormMain::TFormMain(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FormMain"));
  LoadSoundSettings();
  // The service is reached only on the operator's choice: without it a seat
  // starts no speech service at all.
  if (CurrentSoundSettings().Read_Aloud)
    if (platform::Speech* speech = platform::services().speech) speech->Start();
  HoldOffScreenSaver();

  // The page control has no tabs to hide, and Qt double-buffers every
  // widget: the page settings of tabs, buffering and blinking that other
  // toolkits need have nothing to do here.
  FPC_ = new TFPageControl(this);

  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  setAutoFillBackground(true);
  FPC_->setPalette(pal);
  FPC_->setAutoFillBackground(true);

  // The title by which a second copy finds us. Qt would append an
  // application display name to every window title, so none is set.
  setWindowTitle(QStringLiteral("Brimvale"));
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setFocusPolicy(Qt::StrongFocus);

  // Alt+F4 and Alt+Tab are taken by this menu's entries and do nothing.
  PopAltF4 = new QMenu(this);
  PopAltF4->setObjectName(QStringLiteral("PopAltF4"));
  QAction* close = PopAltF4->addAction(QStringLiteral("Закрыть"));
  close->setObjectName(QStringLiteral("PopMenuClose"));
  close->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
  close->setVisible(false);
  PopAltF4->addSeparator()->setObjectName(QStringLiteral("PopSep"));
  QAction* next = PopAltF4->addAction(QStringLiteral("Следующее"));
  next->setObjectName(QStringLiteral("PopMenuAltTab"));
  next->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Tab));
  next->setVisible(false);

  TMonitorWatcher::Host host;
  host.closed = [this] { return closed_; };
  host.onMenu = [this] { return menu_ != nullptr && FPC_->currentWidget() == menu_; };
  host.layOutMenu = [this] {
    if (menu_) menu_->LayoutMenu();
  };
  host.markOthersStale = [this] {
    for (Page page : {Page::Logo, Page::Ticket, Page::Finish}) staleLayouts_[static_cast<size_t>(page)] = true;
  };
  host.closeForNewScale = [this] {
    startAnew_ = true;
    CloseMain();
  };
  monitors_ = new TMonitorWatcher(this, FPC_, std::move(host));
}

void TFormMain::AllowStartAnew(ScaleFactor scale, const QString& programFile) {
  monitors_->AllowStartAnew(scale, programFile);
}

void TFormMain::SetForms(TFormLogo* logo, TFormMenu* menu, TFormTicket* ticket, TFormFinish* finish,
                         TFrm_Error* error) {
  logo_ = logo;
  menu_ = menu;
  ticket_ = ticket;
  finish_ = finish;
  error_ = error;
  AppWiring& app = App();
  app.TabSheet_Logo = logo;
  app.TabSheet_Menu = menu;
  app.TabSheet_Ticket = ticket;
  app.TabSheet_Finish = finish;
  app.FillResults = [finish, ticket] { finish->ShowResults(ticket->State()); };
  app.BeginTicket = [ticket] { ticket->PrepareTicket(); };

  ScreenRequests& requests = Requests();
  requests.DropHost();
  connect(&requests, &ScreenRequests::PageRequested, this, [this](Page page) {
    // At closing time every way out of a ticket's results, or into a
    // ticket, ends the program instead.
    if (closingAsked_ && !closed_ && page != Page::Finish) {
      platform::SystemLog(platform::LogPriority::Info, QStringLiteral("closing time: the trainer ends"));
      CloseMain();
      return;
    }
    if (page == Page::Menu) monitors_->ApplyNewLayout();
    if (closed_) return;  // closed for a fresh start
    LayOutIfStale(page);
    TurnToPage(FPC_, page);
  });
  connect(&requests, &ScreenRequests::ErrorReported, this, &TFormMain::ReportError);
  connect(&requests, &ScreenRequests::CloseRequested, this, &TFormMain::CloseMain);
  connect(&requests, &ScreenRequests::KeyHanded, this,
          [this](QObject* sender, uint16_t key) { FormKeyDown(sender, key, Qt::NoModifier); });
}

void TFormMain::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (firstShow_) {
    firstShow_ = false;
    monitors_->Start();
    // On every desktop and back at once when hidden: a desktop switch or a
    // minimise would otherwise unmap the window and X would drop the lock.
    if (auto* display = platform::services().display) display->PinWindow(this);
    FormShow();
    // The curtain of a fresh start goes with the first activation; should
    // none come, it goes all the same.
    QTimer::singleShot(3000, this, [] { platform::DropCurtain(); });
    // Without a window manager nothing activates the window, and the lock
    // and the hidden pointer of the first activation would wait for a
    // click: the window asks for the input focus itself (once mapped).
    if (!closed_) activateWindow();
  }
}

void TFormMain::FormShow() {
  const LayoutValues& v = Layout();
  setGeometry(v.MonitorLeft, v.MonitorTop, v.MonitorWidth, v.MonitorHeight);
  FPC_->setGeometry(0, 0, v.MonitorWidth, v.MonitorHeight);
  raise();
  InitSound();

  // The pages stay out of sight until the logo page is activated at the
  // end: a page shown now would run its show handler (the logo's sequence)
  // before the layouts, and inside the dialog of any report they make.
  FPC_->hide();
  for (QWidget* page : {static_cast<QWidget*>(logo_), static_cast<QWidget*>(menu_), static_cast<QWidget*>(ticket_),
                        static_cast<QWidget*>(finish_)}) {
    if (page != nullptr) FPC_->addWidget(page);
  }

  // A layout may report an error that ends the program, or the system may
  // stop it meanwhile (the layouts serve no events unless they report):
  // nothing more is laid out then.
  const auto goOn = [this] {
    if (TerminationRequested() && !closed_) Terminate();
    return !closed_;
  };
  startup_times::Mark("layouts");
  if (logo_ && goOn()) logo_->LayoutLogo();
  startup_times::Mark("logo-layout-end");
  if (menu_ && goOn()) menu_->LayoutMenu();
  startup_times::Mark("menu-layout-end");
  if (finish_ && goOn()) finish_->LayoutFinish();
  startup_times::Mark("finish-layout-end");
  if (ticket_ && goOn()) ticket_->LayoutTicket();
  startup_times::Mark("ticket-layout-end");
  if (!goOn()) return;

  FPC_->ActivatePage(startOnMenu_ && menu_ ? static_cast<QWidget*>(menu_) : logo_);
  FPC_->show();  // the active page (the logo, or a fresh start's menu) shows only now
  setFocus();
}

void TFormMain::LayOutIfStale(Page page) {
  if (!staleLayouts_[static_cast<size_t>(page)] || closed_) return;
  staleLayouts_[static_cast<size_t>(page)] = false;
  // A report a layout makes may end the program.
  if (page == Page::Ticket && ticket_) ticket_->LayoutTicket();
  if (page == Page::Finish && finish_) finish_->LayoutFinish();
  if (page == Page::Logo && logo_) logo_->LayoutLogo();
}

bool TFormMain::event(QEvent* e) {
  // A shortcut override lets Alt+F4 and Alt+Tab reach keyPressEvent, where
  // they are swallowed, instead of being matched against anything else.
  if (e->type() == QEvent::ShortcutOverride) {
    auto* ke = static_cast<QKeyEvent*>(e);
    if (ke->modifiers().testFlag(Qt::AltModifier) && (ke->key() == Qt::Key_F4 || ke->key() == Qt::Key_Tab)) {
      e->accept();
      return true;
    }
  }
  return QWidget::event(e);
}

void TFormMain::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::ActivationChange && isActiveWindow() && firstActivation_) FormActivate();
}

void TFormMain::FormActivate() {
  firstActivation_ = false;
  SetSystemKeysLocked(this, true);
  // On the start menu the pointer shows, centred, as the logo leaves it.
  SetCursorShown(startOnMenu_);
  if (startOnMenu_) CentreCursor();
  raise();
  activateWindow();
  platform::DropCurtain();
}

void TFormMain::FormKeyDown(QObject*, uint16_t& key, Qt::KeyboardModifiers shift) {
  ForwardKeyDown(FPC_, this, key, shift);
}

void TFormMain::FormKeyUp(QObject*, uint16_t& key, Qt::KeyboardModifiers shift) {
  ForwardKeyUp(FPC_, this, key, shift);
}

void TFormMain::keyPressEvent(QKeyEvent* e) {
  if (e->modifiers().testFlag(Qt::AltModifier) && (e->key() == Qt::Key_F4 || e->key() == Qt::Key_Tab)) {
    e->accept();
    return;
  }
  // Every key goes on, one without a code of its own as "any key".
  uint16_t key = VirtualKeyOf(e);
  FormKeyDown(this, key, e->modifiers());
  e->accept();
}

void TFormMain::keyReleaseEvent(QKeyEvent* e) {
  // X11 repeats a held key as release/press pairs; only a real release
  // counts, or a held Enter would act again and again.
  if (e->isAutoRepeat()) return;
  uint16_t key = VirtualKeyOf(e);
  FormKeyUp(this, key, e->modifiers());
}

void TFormMain::ReportError(const QString& message, bool closeAfter) {
  // Once the close handler has run the program is ending: no more reports.
  if (!closed_) {
    // What the learner is shown, the operator finds in the log.
    platform::SystemLog(
        platform::LogPriority::Error,
        QStringLiteral("report: ") + message + (closeAfter ? QStringLiteral(" (the program ends)") : QString()));
    platform::DropCurtain();  // a report shows above everything
    if (error_ != nullptr) error_->ShowReport(message, this);
  }
  if (!closeAfter) return;
  if (!closed_ && !ProgramEnding()) exitStatus_ = kExitEndedByReport;
  CloseMain();
}

void TFormMain::CloseMain() {
  quitting_ = true;
  if (!isVisible()) {
    FormClose();  // closing before the first show: still give everything back
    return;
  }
  close();
}

void TFormMain::closeEvent(QCloseEvent* e) {
  // The window manager's close (and anything else) is refused: the only
  // ways out are the quit confirmation and a report that ends the program.
  if (!quitting_) {
    e->ignore();
    return;
  }
  FormClose();
  e->accept();
}

void TFormMain::FormClose() {
  if (closed_) return;
  closed_ = true;
  readaloud::Stop();
  CloseSound();
  SetSystemKeysLocked(this, false);
  RestoreScreenSaver();
  QCoreApplication::quit();
}

void TFormMain::CloseForTheDay() {
  if (closingAsked_ || closed_) return;
  closingAsked_ = true;
  if (EndForTheDayIfIdle()) return;
  // A ticket, a report or a signal's wait is under way: looked at again
  // until the program can end.
  auto* timer = new QTimer(this);
  timer->setInterval(1000);
  connect(timer, &QTimer::timeout, this, [this, timer] {
    if (closed_ || EndForTheDayIfIdle()) timer->stop();
  });
  timer->start();
}

bool TFormMain::EndForTheDayIfIdle() {
  const QWidget* page = FPC_->currentWidget();
  if (page != menu_ && page != logo_) return false;
  if (QApplication::activeModalWidget() != nullptr || QThread::currentThread()->loopLevel() > 1) return false;
  platform::SystemLog(platform::LogPriority::Info, QStringLiteral("closing time: the trainer ends on its start menu"));
  CloseMain();
  return true;
}

void TFormMain::Terminate() {
  SetProgramEnding(true);
  EndModalLoops();
  CloseMain();
  // The quit asked for there goes through every window first, and one that
  // refused to close would keep the program running: while any loop runs,
  // end them all outright.
  if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
}
