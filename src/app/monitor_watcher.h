#pragma once
// A monitor changed (a projector plugged in, a resolution set): the main
// window covers the new screen at once, the current layout centred on
// black; the layout the new size calls for follows on the start menu, so
// that nothing under way (a ticket, its results) is lost. A monitor that
// calls for another toolkit scale starts the program anew from the menu.
#include <QObject>
#include <QString>
#include <functional>

#include "shell/display_scale.h"

class QWidget;

class TMonitorWatcher : public QObject {
  Q_OBJECT
 public:
  // What the watcher asks of the window that hosts the pages.
  struct Host {
    std::function<bool()> closed;            // the program is ending
    std::function<bool()> onMenu;            // the start menu is the current page
    std::function<void()> layOutMenu;        // the menu, laid out for the current layout
    std::function<void()> markOthersStale;   // every other page, laid out again when next shown
    std::function<void()> closeForNewScale;  // the window closes for a fresh start
  };

  // `window` is the main window, `pages` the page control inside it; the
  // watcher follows the window's moves and resizes from now on.
  TMonitorWatcher(QWidget* window, QWidget* pages, Host host);

  // From the first show on: the screens' own events are followed too.
  void Start();

  // The layout a changed monitor calls for, if one is pending; the start
  // menu asks for it each time it is shown.
  void ApplyNewLayout();

  // See TFormMain::AllowStartAnew.
  void AllowStartAnew(ScaleFactor scale, const QString& programFile);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void ScheduleScreenCheck();
  void CoverScreen();
  bool StartAnewForNewScale();

  QWidget* window_;
  QWidget* pages_;
  Host host_;
  bool started_ = false;
  bool screenCheckPending_ = false;
  bool newLayoutPending_ = false;
  ScaleFactor scale_;
  QString programFile_;  // empty: no fresh start for a new scale
};
