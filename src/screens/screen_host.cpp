/*
 * Holds state the screens share with their host: the Enter/Escape release flag, the one AppWiring
 * and the one ScreenRequests. It also holds the host side of page turning and key forwarding.
 * Screens emit requests, and the connected host answers with TurnToPage, which runs the page's
 * preparation before activating it. Keys go only to the active screen form, and never while a
 * signal plays.
 */
#include "screens/screen_host.h"

#include "shell/fpagecontrol.h"
#include "sound/signals.h"

bool EnterEscReleased = true;

void TScreenForm::FormKeyUp(QObject*, uint16_t&, Qt::KeyboardModifiers) { EnterEscReleased = true; }

// The first Enter clears the flag and acts (returns false). A repeat before any key-up returns
// true. Other keys return false and leave the flag alone.
bool TScreenForm::HeldEnterOrEscape(uint16_t key) {
  if (key != vk::Enter && key != vk::Escape) return false;
  if (!EnterEscReleased) return true;
  EnterEscReleased = false;
  return false;
}

AppWiring& App() {
  static AppWiring wiring;
  return wiring;
}

namespace {

QWidget* PageWidget(const AppWiring& app, Page page) {
  switch (page) {
    case Page::Logo: return app.TabSheet_Logo;
    case Page::Menu: return app.TabSheet_Menu;
    case Page::Ticket: return app.TabSheet_Ticket;
    case Page::Finish: return app.TabSheet_Finish;
  }
  return nullptr;
}

TScreenForm* ActiveScreen(const TFPageControl* pages) {
  QWidget* page = pages ? pages->currentWidget() : nullptr;
  // The logo page, and any page that is not a TScreenForm (qobject_cast gives null), takes no
  // keys.
  if (page == nullptr || page == App().TabSheet_Logo) return nullptr;
  return qobject_cast<TScreenForm*>(page);
}

}  // namespace

ScreenRequests& Requests() {
  static ScreenRequests requests;
  return requests;
}

// disconnect() without arguments drops every connection from this object's signals.
void ScreenRequests::DropHost() { disconnect(); }

void ShowPage(Page page) { emit Requests().PageRequested(page); }

void ReportError(const QString& message, bool closeAfter) { emit Requests().ErrorReported(message, closeAfter); }

void CloseHost() { emit Requests().CloseRequested(); }

void TurnToPage(TFPageControl* pages, Page page) {
  const AppWiring& app = App();
  // A page that could not be prepared is not shown: the asking screen
  // stays. Nothing may be thrown back through the signal that asked.
  try {
    if (page == Page::Ticket && app.BeginTicket) app.BeginTicket();
    if (page == Page::Finish && app.FillResults) app.FillResults();
  } catch (...) {
    return;
  }
  if (pages) pages->ActivatePage(PageWidget(app, page));
}

void ForwardKeyDown(TFPageControl* pages, QObject* sender, uint16_t& key, Qt::KeyboardModifiers shift) {
  if (SignalPlaying) {
    // Zeroing the key drops it rather than queuing it behind the signal.
    key = 0;
    return;
  }
  if (TScreenForm* form = ActiveScreen(pages)) {
    form->FormKeyDown(sender, key, shift);
    key = 0;
  }
}

void ForwardKeyUp(TFPageControl* pages, QObject* sender, uint16_t& key, Qt::KeyboardModifiers shift) {
  if (TScreenForm* form = ActiveScreen(pages)) form->FormKeyUp(sender, key, shift);
}
