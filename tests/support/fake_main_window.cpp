/*
 * Stands in for the main window of a screens test: a plain QWidget named FormMain holds a real
 * TFPageControl sized 1024x768, and AddPage stacks screens into it. Install hooks the shared
 * ScreenRequests signals to page turns, key forwarding and a record of error reports and closes.
 * The constructor saves App()'s wiring and the destructor puts it back, so tab-sheet slots filled
 * by AddPage do not outlive one test.
 */
#include "support/fake_main_window.h"

namespace fake {

// previous_ copies App() before any AddPage can fill its slots.
MainWindow::MainWindow() : fpc_(new TFPageControl(&window_)), previous_(App()) {
  window_.setObjectName(QStringLiteral("FormMain"));
  window_.resize(1024, 768);
  fpc_->resize(1024, 768);
}

MainWindow::~MainWindow() {
  // Runs before App() is restored, while this window's wiring is still in place.
  Requests().DropHost();
  App() = previous_;
}

void MainWindow::AddPage(QWidget* page) {
  fpc_->addWidget(page);
  const QString name = page->objectName();
  AppWiring& app = App();
  // A page whose name matches no slot is still added to the page control, just not wired into
  // App().
  if (name == QLatin1String("TabSheet_Logo")) app.TabSheet_Logo = page;
  if (name == QLatin1String("TabSheet_Menu")) app.TabSheet_Menu = page;
  if (name == QLatin1String("TabSheet_Ticket")) app.TabSheet_Ticket = page;
  if (name == QLatin1String("TabSheet_Finish")) app.TabSheet_Finish = page;
}

void MainWindow::Install() {
  ScreenRequests& requests = Requests();
  // The connections use window_ as their context, so Qt drops them when this window is destroyed.
  requests.DropHost();
  QObject::connect(&requests, &ScreenRequests::PageRequested, &window_, [this](Page page) { TurnToPage(fpc_, page); });
  QObject::connect(&requests, &ScreenRequests::ErrorReported, &window_,
                   [this](const QString& message, bool closeAfter) { ReportError(message, closeAfter); });
  QObject::connect(&requests, &ScreenRequests::CloseRequested, &window_, [this] { CloseMain(); });
  QObject::connect(&requests, &ScreenRequests::KeyHanded, &window_,
                   [this](QObject* sender, uint16_t key) { FormKeyDown(sender, key, Qt::NoModifier); });
}

void MainWindow::ReportError(const QString& message, bool closeAfter) {
  reports.push_back({message, closeAfter});
  // closes counts both closing reports and CloseMain calls.
  if (closeAfter) ++closes;
}

void MainWindow::FormKeyDown(QObject*, uint16_t& key, Qt::KeyboardModifiers shift) {
  ForwardKeyDown(fpc_, &window_, key, shift);
}

void MainWindow::FormKeyUp(QObject*, uint16_t& key, Qt::KeyboardModifiers shift) {
  ForwardKeyUp(fpc_, &window_, key, shift);
}

}  // namespace fake
