#pragma once
// The program's own modal error dialog, and the plain warning box used
// before any window exists.
#include <QDialog>

class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;

class TFrm_Error : public QDialog {
  Q_OBJECT
 public:
  explicit TFrm_Error(QWidget* parent = nullptr);

  // Shows message modally over owner and returns when it is closed; the
  // key lock follows the dialog while it is open.
  void ShowReport(const QString& message, QWidget* owner);
  QString ReportText() const;  // the whole report as the C key copies it
  void CopyWholeReport();

  // Below the title strip the dialog draws: 402 x 169, holding the rest.
  QWidget* ClientArea;
  QPlainTextEdit* MemErrMsg;
  QScrollBar* bsSkinScrollBar;
  QPushButton* bsSkinButton_Close;
  QMenu* bsSkinPopupMenu;

  // Key handling, reachable from tests: Space, Escape, Enter close; C copies.
  void FormKeyDown(int virtualKey);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void SyncScrollBar();
  QWidget* owner_ = nullptr;
  bool closing_ = false;
};

// The exit status of a program that a report ended (a file it cannot do
// without, a monitor too small): a failure, so that the kiosk session
// counts it as a crash and starts the trainer again, not as the learner's
// deliberate quit (status 0).
constexpr int kExitEndedByReport = 3;

// A warning box with an OK button, titled " " + caption; with endProgram
// the application is asked to quit after it.
void ShowWarningBox(const QString& caption, const QString& text, bool endProgram);

void CopyReportToClipboard(const QString& text);
