#include "shell/form_main.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QSocketNotifier>
#include <QWindow>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/linux_services.h"
#include "screens/form_finish.h"
#include "screens/form_logo.h"
#include "screens/form_menu.h"
#include "shell/errors.h"
#include "shell/fpagecontrol.h"
#include "shell/keys.h"
#include "shell/kiosk.h"
#include "shell/layout.h"
#include "shell/startup_times.h"
#include "sound/settings.h"
#include "sound/signals.h"
#include "ticket/form_ticket.h"

namespace {
int g_signalFds[2] = {-1, -1};

void OnTerminationSignal(int) {
  const char byte = 1;
  // Only async-signal-safe work here; the event loop does the rest.
  [[maybe_unused]] ssize_t n = ::write(g_signalFds[0], &byte, 1);
}
}  // namespace

TFormMain::TFormMain(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FormMain"));
  // Creation handler.
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  setProperty("DoubleBuffered", true);
  LoadSoundSettings();
  HoldOffScreenSaver();

  FPC_ = new TFPageControl(this);
  FPC_->SetAutoSetDoubleBuffered(false);
  FPC_->SetAutoSetBlinkStatus(false);
  FPC_->SetHideTabs(true);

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
}

TFormMain::~TFormMain() {
  if (signalNotifier_ != nullptr) {
    ::close(g_signalFds[0]);
    ::close(g_signalFds[1]);
    g_signalFds[0] = g_signalFds[1] = -1;
  }
}

void TFormMain::SetForms(TFormLogo* logo, TFormMenu* menu, TFormTicket* ticket, TFormFinish* finish,
                         TFrm_Error* error) {
  logo_ = logo;
  menu_ = menu;
  ticket_ = ticket;
  finish_ = finish;
  error_ = error;
  AppWiring& app = App();
  app.FormMain = this;
  app.TabSheet_Logo = logo;
  app.TabSheet_Menu = menu;
  app.TabSheet_Ticket = ticket;
  app.TabSheet_Finish = finish;
  app.ShowResults = [finish] { finish->ShowResults(); };
  app.PrepareTicket = [ticket] { ticket->PrepareTicket(); };
}

void TFormMain::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (firstShow_) {
    firstShow_ = false;
    FormShow();
  }
}

void TFormMain::FormShow() {
  const LayoutValues& v = Layout();
  setGeometry(v.MonitorLeft, v.MonitorTop, v.MonitorWidth, v.MonitorHeight);
  FPC_->setGeometry(0, 0, v.MonitorWidth, v.MonitorHeight);
  raise();
  InitSound();

  for (QWidget* page : {static_cast<QWidget*>(logo_), static_cast<QWidget*>(menu_), static_cast<QWidget*>(ticket_),
                        static_cast<QWidget*>(finish_)}) {
    if (page != nullptr) FPC_->addWidget(page);
  }
  FPC_->Loaded();

  // A layout may report an error that ends the program (or the system may
  // stop it while a report is open): nothing more is laid out then.
  startup_times::Mark("layouts");
  if (logo_ && !closed_) logo_->LayoutLogo();
  startup_times::Mark("logo-layout-end");
  if (menu_ && !closed_) menu_->LayoutMenu();
  startup_times::Mark("menu-layout-end");
  if (finish_ && !closed_) finish_->LayoutFinish();
  startup_times::Mark("finish-layout-end");
  if (ticket_ && !closed_) ticket_->LayoutTicket();
  startup_times::Mark("ticket-layout-end");
  if (closed_) return;

  FPC_->setProperty("DoubleBuffered", true);
  FPC_->SetAutoSetDoubleBuffered(true);
  FPC_->ActivatePage(logo_);
  setFocus();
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
  SetCursorShown(false);
  raise();
  activateWindow();
}

QWidget* TFormMain::ActiveScreenForm() const {
  QWidget* page = FPC_->currentWidget();
  // The logo takes no keys; neither does an empty page control.
  if (page == nullptr || page == App().TabSheet_Logo) return nullptr;
  return page;
}

void TFormMain::FormKeyDown(QObject*, uint16_t& key, Qt::KeyboardModifiers shift) {
  if (SignalPlaying) {
    key = 0;  // lost, not queued
    return;
  }
  if (auto* form = qobject_cast<TScreenForm*>(ActiveScreenForm())) {
    form->FormKeyDown(this, key, shift);
    key = 0;
  }
}

void TFormMain::FormKeyUp(QObject*, uint16_t& key, Qt::KeyboardModifiers shift) {
  if (auto* form = qobject_cast<TScreenForm*>(ActiveScreenForm())) form->FormKeyUp(this, key, shift);
}

void TFormMain::keyPressEvent(QKeyEvent* e) {
  if (e->modifiers().testFlag(Qt::AltModifier) && (e->key() == Qt::Key_F4 || e->key() == Qt::Key_Tab)) {
    e->accept();
    return;
  }
  uint16_t key = VirtualKeyOf(e);
  if (key == 0) return;
  FormKeyDown(this, key, e->modifiers());
  e->accept();
}

void TFormMain::keyReleaseEvent(QKeyEvent* e) {
  // X11 repeats a held key as release/press pairs; only a real release
  // counts, or a held Enter would act again and again.
  if (e->isAutoRepeat()) return;
  uint16_t key = VirtualKeyOf(e);
  if (key == 0) return;
  FormKeyUp(this, key, e->modifiers());
}

void TFormMain::ReportError(const QString& message, bool closeAfter) {
  if (error_ != nullptr) error_->ShowReport(message, this);
  if (closeAfter) CloseMain();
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
  CloseSound();
  SetSystemKeysLocked(this, false);
  RestoreScreenSaver();
  QCoreApplication::quit();
}

void TFormMain::InstallTerminationHandlers() {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalFds) != 0) return;
  signalNotifier_ = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, this);
  connect(signalNotifier_, &QSocketNotifier::activated, this, [this] {
    char byte = 0;
    [[maybe_unused]] ssize_t n = ::read(g_signalFds[1], &byte, 1);
    // The system stops the kiosk: give the keyboard and the screen saver
    // back as the quit confirmation would.
    CloseMain();
  });
  struct sigaction sa {};
  sa.sa_handler = OnTerminationSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}
