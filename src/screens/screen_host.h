#pragma once
// What the screens need of the main window and of each other. The main
// window fills App() when it creates the screens; tests fill it with their
// own forms and fakes.
#include <QWidget>
#include <cstdint>
#include <functional>

class TFPageControl;

// Windows virtual-key codes, as the screens' key handlers expect them.
namespace vk {
constexpr uint16_t Enter = 13, Escape = 27, Space = 32, Left = 37, Up = 38, Right = 39, Down = 40;
constexpr uint16_t Digit1 = 49, Digit5 = 53, C = 67, F4 = 115, Tab = 9;
}  // namespace vk

// A screen: one page of the main window's page control. The form owns its
// controls and handlers; the main window forwards keys to the active one.
class TScreenForm : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  // key may be cleared (set to 0) by the handler.
  virtual void FormKeyDown(QObject* sender, uint16_t& key, Qt::KeyboardModifiers shift) = 0;
  virtual void FormKeyUp(QObject* sender, uint16_t& key, Qt::KeyboardModifiers shift) = 0;
};

// The window that hosts the screens: the main window, or a test's stand-in.
class MainWindowApi {
 public:
  virtual ~MainWindowApi() = default;
  virtual void ReportError(const QString& message, bool closeAfter) = 0;
  // The screens hand synthetic keys here (a click becomes Enter or Escape).
  // Both forward through ForwardKeyDown/ForwardKeyUp below.
  virtual void FormKeyDown(QObject* sender, uint16_t& key, Qt::KeyboardModifiers shift) = 0;
  virtual void FormKeyUp(QObject* sender, uint16_t& key, Qt::KeyboardModifiers shift) = 0;
  // The page control that holds the screens; ShowPage changes its page.
  virtual TFPageControl* FPC() = 0;
  // The quit path: closes the main window, which ends the program.
  virtual void CloseMain() = 0;
  virtual QWidget* Window() = 0;
};

struct AppWiring {
  MainWindowApi* FormMain = nullptr;
  QWidget* TabSheet_Logo = nullptr;
  QWidget* TabSheet_Menu = nullptr;
  QWidget* TabSheet_Ticket = nullptr;
  QWidget* TabSheet_Finish = nullptr;
  // The results screen fills itself from the finished ticket.
  std::function<void()> ShowResults;
  // The ticket screen starts a new ticket (state reset, question 1, clock).
  std::function<void()> PrepareTicket;
};

AppWiring& App();

// What the screens ask of their host. Each does nothing while no host is
// installed (a screen tested on its own).
enum class Page { Logo, Menu, Ticket, Finish };
// The one way to change pages. The ticket page starts a new ticket before
// it shows, and the results page fills itself from the finished ticket.
void ShowPage(Page page);
// Through the host's error dialog; closeAfter ends the program after it.
void ReportError(const QString& message, bool closeAfter = false);
// The quit path: the host closes, which ends the program.
void CloseHost();

// The host's key handling, shared by the main window and its stand-in in
// tests: while a signal plays a key is lost, not queued; otherwise the
// active screen gets it (the logo takes none) and it goes no further.
void ForwardKeyDown(TFPageControl* pages, QObject* sender, uint16_t& key, Qt::KeyboardModifiers shift);
void ForwardKeyUp(TFPageControl* pages, QObject* sender, uint16_t& key, Qt::KeyboardModifiers shift);
