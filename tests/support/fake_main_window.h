#pragma once
// A stand-in for the main window in screens tests: a real page control,
// the same page changes and key forwarding as the real one, and a record
// of the reports and of the quit. Install() makes it the screens' host.
#include <QString>
#include <QWidget>
#include <vector>

#include "screens/screen_host.h"
#include "shell/fpagecontrol.h"

namespace fake {

class MainWindow {
 public:
  struct Report {
    QString message;
    bool closeAfter;
  };

  MainWindow();
  ~MainWindow();

  // Adds a screen as the next page (and fills the App() tab-sheet slot
  // whose name matches its objectName).
  void AddPage(QWidget* page);
  void Install();

  void ReportError(const QString& message, bool closeAfter);
  void FormKeyDown(QObject* sender, uint16_t& key, Qt::KeyboardModifiers shift);
  void FormKeyUp(QObject* sender, uint16_t& key, Qt::KeyboardModifiers shift);
  TFPageControl* FPC() { return fpc_; }
  void CloseMain() { ++closes; }
  QWidget* Window() { return &window_; }

  std::vector<Report> reports;
  int closes = 0;

 private:
  QWidget window_;
  TFPageControl* fpc_;
  AppWiring previous_;
};

}  // namespace fake
