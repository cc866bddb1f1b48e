#pragma once
// The results screen: the ten answers of the ticket just ended, the totals
// and the time used, and after a second the restart button with its
// confirmation panel. The form is the page "TabSheet_Finish".
#include <QTimer>
#include <cstdint>

#include "screens/screen_hooks.h"
#include "screens/screen_host.h"
#include "screens/yes_no_panel.h"

class TImage;
class TLabel;
class TImageMouse;
class TPNGCells;
class TTicketReview;
struct TicketState;

class TFormFinish : public TScreenForm {
  Q_OBJECT
 public:
  explicit TFormFinish(QWidget* parent = nullptr);
  ~TFormFinish() override;

  // One-time layout, run by the main window at its first show.
  void LayoutFinish();
  // Fills the screen from the result of the ticket just ended; the review
  // reads the same ticket while the results show.
  void ShowResults(const TicketState& ticket);

  void FormKeyDown(QObject* sender, uint16_t& key, Qt::KeyboardModifiers shift) override;

  void TabSheet_FinishShow();
  void TabSheet_FinishHide();
  void Timer_Show_BtnRetryTimer();
  void Img_MenuRetry_YesClick(QObject* sender);
  void Img_MenuRetry_NoClick(QObject* sender);

  void ClearResults();
  void SetTotals(uint8_t right, uint8_t wrong);
  void SetTimeUsed(int32_t seconds);
  void SelectRetryYes();
  void SelectRetryNo();
  void AnimateRestartPress();

  // Controls (children of this page). The rows' controls are named
  // L_TaskNo_n, L_RightAnswer_n, L_CursAnswer_n and Res_Img_n (n = 1..10).
  TImage* ImgFinish_Main = nullptr;
  TLabel* L_TaskNo[10] = {};
  TLabel* L_RightAnswer[10] = {};
  TLabel* L_CursAnswer[10] = {};
  TImage* Res_Img[10] = {};
  TImage* ResImgYes = nullptr;
  TLabel* L_TotalYes = nullptr;
  TImage* ResImgNo = nullptr;
  TLabel* L_TotalNo = nullptr;
  TLabel* RxLabel_Time = nullptr;  // text with a drop shadow
  TImageMouse* ImageMouse_ButtonRestart = nullptr;
  TPNGCells* PNGCells_BtnRestart = nullptr;
  // The restart panel; its controls are Img_MenuRetry, Img_MenuRetry_Yes
  // and Img_MenuRetry_No.
  TYesNoPanel RetryPanel;
  TImage* Img_MenuRetry = nullptr;
  TImage* Img_MenuRetry_Yes = nullptr;
  TImage* Img_MenuRetry_No = nullptr;
  QTimer* Timer_Show_BtnRetry = nullptr;
  // Over each row of the table, Img_ReviewRow_n: a click or a touch opens
  // the review on that question.
  TImage* Img_ReviewRow[10] = {};
  // The review of the ticket, over the whole screen while open. It opens
  // only while the results wait for the restart button (the panel closed):
  // Space on the first mistake, a main-row digit (0 for 10) or a row on
  // that question; Escape returns to the results as they were.
  TTicketReview* Review = nullptr;

  ScreenHooks Hooks = ScreenHooks::Defaults();

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  // The totals as they are read aloud when the results show.
  QString totalsSpoken_;
  const TicketState* ticket_ = nullptr;
  void HandleKeyDown(uint16_t key);
  // The review takes the key, or opens for it; false: the key is the
  // results screen's own.
  bool ReviewKey(uint16_t key);
  bool RestartByMouse = false;  // a click, not a key, opened the panel
};
