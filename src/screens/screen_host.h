#pragma once
// What the screens need of the window that hosts them, and what that
// window needs of the screens. The screens know no host: they ask through
// the signals below, which the main window connects when it takes them.
#include <QWidget>
#include <cstdint>
#include <functional>

class TFPageControl;
namespace results {
struct TicketRecord;
}

// Windows virtual-key codes, as the screens' key handlers expect them.
namespace vk {
constexpr uint16_t Enter = 13, Escape = 27, Space = 32, Left = 37, Up = 38, Right = 39, Down = 40;
constexpr uint16_t Digit1 = 49, Digit5 = 53, C = 67, F4 = 115, Tab = 9;
// Reads the question again where reading aloud is on: a key that no
// screen gives another meaning and that every keyboard layout keeps.
constexpr uint16_t F5 = 116;
}  // namespace vk

// Keys act on Enter and Escape only on a fresh press: set by every key-up on
// the menu, ticket and results screens, cleared when Enter or Escape acts
// (TScreenForm::HeldEnterOrEscape, the screens' key guard). One flag shared
// by those three screens; initially set.
extern bool EnterEscReleased;

// A screen: one page of the main window's page control. The form owns its
// controls and handlers; the main window forwards keys to the active one.
class TScreenForm : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  // key may be cleared (set to 0) by the handler.
  virtual void FormKeyDown(QObject* sender, uint16_t& key, Qt::KeyboardModifiers shift) = 0;
  // A released key lets a held Enter or Escape act again.
  virtual void FormKeyUp(QObject* sender, uint16_t& key, Qt::KeyboardModifiers shift);

  // No key-down is being handled. A handler's waits serve other events, so
  // a key or a click may arrive while one runs: it is dropped, not nested.
  bool KeyIsReady() const { return keyReady_; }

 protected:
  // Runs handle unless a key-down is being handled already; the form takes
  // keys again afterwards, however the handling ends.
  template <class Handle>
  void GuardKeyDown(Handle&& handle) {
    if (!keyReady_) return;
    keyReady_ = false;
    struct Ready {
      bool& flag;
      ~Ready() { flag = true; }
    } ready{keyReady_};
    handle();
  }
  // Whatever a key-down left behind, the form takes keys (a new ticket).
  void MakeKeyReady() { keyReady_ = true; }
  // true for an Enter or Escape that was not released since it last acted
  // (a held key); otherwise an Enter or Escape counts as taken.
  static bool HeldEnterOrEscape(uint16_t key);

 private:
  bool keyReady_ = true;
};

enum class Page { Logo, Menu, Ticket, Finish };

// What the screens ask of the window that hosts them, as signals: the host
// (the main window, or a test's stand-in) connects to them when it takes
// the pages. Only the newest host is connected; with none, a request does
// nothing (a screen tested on its own).
class ScreenRequests : public QObject {
  Q_OBJECT
 public:
  // Drops the previous host's connections, for a new host to connect.
  void DropHost();

 signals:
  void PageRequested(Page page);
  void ErrorReported(const QString& message, bool closeAfter);
  void CloseRequested();
  // A synthetic key (a click stands for Enter or Escape) for the host's
  // key-down handler.
  void KeyHanded(QObject* sender, uint16_t key);
};
ScreenRequests& Requests();

// The screens' side. ShowPage is the one way to change pages.
void ShowPage(Page page);
// Through the host's error dialog; closeAfter ends the program after it.
void ReportError(const QString& message, bool closeAfter = false);
// The quit path: the host closes, which ends the program.
void CloseHost();

// The pages and what a page change does besides showing the page. The
// host fills it when it takes the pages; tests fill it with their own.
struct AppWiring {
  QWidget* TabSheet_Logo = nullptr;
  QWidget* TabSheet_Menu = nullptr;
  QWidget* TabSheet_Ticket = nullptr;
  QWidget* TabSheet_Finish = nullptr;
  // Before the ticket page shows: a new ticket (state reset, question 1,
  // clock).
  std::function<void()> BeginTicket;
  // Before the results page shows: the results of the finished ticket.
  std::function<void()> FillResults;
  // A ticket has ended, however it ended (results, time, Escape, the
  // program's end): it is handed over to be kept. Runs as the ticket page
  // hides, so it must return at once.
  std::function<void(const results::TicketRecord&)> TicketEnded;
};
AppWiring& App();

// The host's side, shared by the main window and its stand-in in tests.
// A page request: what the page needs first, then the page; a page whose
// preparation failed is not shown.
void TurnToPage(TFPageControl* pages, Page page);
// Keys: while a signal plays a key is lost, not queued; otherwise the
// active screen gets it (the logo takes none) and it goes no further.
void ForwardKeyDown(TFPageControl* pages, QObject* sender, uint16_t& key, Qt::KeyboardModifiers shift);
void ForwardKeyUp(TFPageControl* pages, QObject* sender, uint16_t& key, Qt::KeyboardModifiers shift);
