#include "screens/screen_host.h"

#include "shell/fpagecontrol.h"
#include "sound/signals.h"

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
  if (page == nullptr || page == App().TabSheet_Logo) return nullptr;
  return qobject_cast<TScreenForm*>(page);
}

}  // namespace

void ShowPage(Page page) {
  const AppWiring& app = App();
  if (page == Page::Ticket && app.PrepareTicket) app.PrepareTicket();
  if (page == Page::Finish && app.ShowResults) app.ShowResults();
  if (app.FormMain) {
    if (TFPageControl* pages = app.FormMain->FPC()) pages->ActivatePage(PageWidget(app, page));
  }
}

void ReportError(const QString& message, bool closeAfter) {
  if (MainWindowApi* main = App().FormMain) main->ReportError(message, closeAfter);
}

void CloseHost() {
  if (MainWindowApi* main = App().FormMain) main->CloseMain();
}

void ForwardKeyDown(TFPageControl* pages, QObject* sender, uint16_t& key, Qt::KeyboardModifiers shift) {
  if (SignalPlaying) {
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
