#pragma once
// The one visible window: borderless and top-most over the whole monitor,
// hosting the four screens as pages and handing them the keyboard.
#include <QWidget>
#include <bitset>

#include "screens/screen_host.h"
#include "shell/display_scale.h"

class QMenu;
class TFPageControl;
class TFormLogo;
class TFormMenu;
class TFormTicket;
class TFormFinish;
class TFrm_Error;
class TMonitorWatcher;

class TFormMain : public QWidget {
  Q_OBJECT
 public:
  explicit TFormMain(QWidget* parent = nullptr);

  // The screens and the dialog, created after the main window; it keeps
  // pointers, the page control takes the pages at the first show. From
  // here on the main window is the screens' host: it answers their
  // requests (pages, reports, the quit, synthetic keys).
  void SetForms(TFormLogo* logo, TFormMenu* menu, TFormTicket* ticket, TFormFinish* finish, TFrm_Error* error);

  void ReportError(const QString& message, bool closeAfter);
  void FormKeyDown(QObject* sender, uint16_t& key, Qt::KeyboardModifiers shift);
  void FormKeyUp(QObject* sender, uint16_t& key, Qt::KeyboardModifiers shift);
  TFPageControl* FPC() { return FPC_; }
  // The quit path: closes the main window, which ends the program.
  void CloseMain();

  // The system stops the program (SIGTERM, SIGINT): every wait and modal
  // loop ends, then the close handler gives back what the quit path would.
  void Terminate();

  // Closing time (the session's SIGUSR1): the program ends as a quit does
  // once no ticket is in progress: at once on the logo or the start menu,
  // else when the ticket's results are left. A ticket is never cut.
  void CloseForTheDay();

  QMenu* PopAltF4 = nullptr;
  // The close handler has run: the program is ending.
  bool Closed() const { return closed_; }
  // What the program ends with: 0 after the quit confirmation or a stop
  // by the system, kExitEndedByReport after a report that ends it.
  int ExitStatus() const { return exitStatus_; }

  // The toolkit's scale, which the program chose at the start for its
  // monitor and which stays for the run, and the program file that can
  // start anew. Once set, a monitor that calls for another scale starts
  // the program anew when it is next on the start menu (unset: the scale
  // was the operator's, or there is nothing to start, as in the tests).
  void AllowStartAnew(ScaleFactor scale, const QString& programFile);
  // The window closed for a fresh start at the new monitor's scale.
  bool StartAnewAsked() const { return startAnew_; }
  // This run is such a fresh start: it begins on the start menu, where
  // the last one ended, without the logo.
  void StartOnMenu() { startOnMenu_ = true; }

 protected:
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  bool event(QEvent* e) override;

 private:
  void FormShow();
  void FormActivate();
  void FormClose();
  void LayOutIfStale(Page page);

  TFPageControl* FPC_ = nullptr;
  TFormLogo* logo_ = nullptr;
  TFormMenu* menu_ = nullptr;
  TFormTicket* ticket_ = nullptr;
  TFormFinish* finish_ = nullptr;
  TFrm_Error* error_ = nullptr;
  bool firstShow_ = true;
  bool firstActivation_ = true;
  bool quitting_ = false;
  bool closed_ = false;
  bool closingAsked_ = false;
  // Ends the program for the day when no ticket is in progress and nothing
  // waits for the learner; true when it did.
  bool EndForTheDayIfIdle();
  int exitStatus_ = 0;
  TMonitorWatcher* monitors_ = nullptr;
  std::bitset<4> staleLayouts_;  // by Page: still laid out for the old screen
  bool startAnew_ = false;
  bool startOnMenu_ = false;
};
