/*
 * Builds and runs the results page. It shows a ten-row table of chosen and right positions, each
 * row with a mark, then the totals and time used, a restart button that appears a second after the
 * page shows, and a yes/no retry panel. ShowResults fills the rows from the ticket's result and
 * keeps a pointer to that ticket for the review overlay. Each page show or hide closes the review
 * and the panel. Keys go through FormKeyDown, first to the review, then to read-aloud, the panel
 * and the restart button. Clicks are handed on as the matching keys.
 */
#include "screens/form_finish.h"

#include <QHideEvent>
#include <QShowEvent>

#include "assets/pngcells.h"
#include "controls/image.h"
#include "controls/imagemouse.h"
#include "controls/label.h"
#include "controls/stripcell.h"
#include "screens/read_aloud.h"
#include "screens/screen_util.h"
#include "screens/ticket_review.h"
#include "shell/kiosk.h"
#include "shell/layout.h"
#include "ticket/ticket_state.h"

using screens::NewImage;
using screens::NewStrip;
using screens::Shown;

namespace {
// The layout's pictures, in the order it loads them (layout_picture.h).
using screens::FirstLoad;
const screens::Picture kBackground(FirstLoad::Results, "FINISH.BPF");
const screens::Strip kRetryButton(FirstLoad::Results, "BtnRetry.BPF");
const screens::Picture kRetryPanel(FirstLoad::Results, "PANELRETRY.BPF");
const screens::Strip kRetryYes(FirstLoad::Results, "RetryYes.BPF");
const screens::Strip kRetryNo(FirstLoad::Results, "RetryNo.BPF");
const screens::Picture kRight(FirstLoad::Results, "CAY.BPF");
const screens::Picture kWrong(FirstLoad::Results, "CAN.BPF");
}  // namespace

namespace {

const QString kDash = QStringLiteral("–");  // an en dash: nothing to show

// Each row and total label sizes itself to its text and paints no background, so the page picture
// shows through.
TLabel* NewLabel(QWidget* parent, const QString& name) {
  auto* label = new TLabel(parent);
  label->setObjectName(name);
  label->SetAutoSize(true);
  label->SetTransparent(true);
  return label;
}

void ResultsFont(TLabel* label, const QColor& colour) {
  label->SetBold(true);
  label->SetTransparent(true);
  label->SetFontName(QStringLiteral("ARIAL.TTF"));
  label->SetFontHeight(Layout().ResultsFontHeight);
  label->SetFontColor(colour);
}

// Builds the names the rows are later found by. Example: ("L_TaskNo_", 3) gives "L_TaskNo_3".
// ClearResults and ShowResults depend on these names.
QString RowName(const char* prefix, int n) { return QLatin1String(prefix) + QString::number(n); }

}  // namespace

TFormFinish::TFormFinish(QWidget* parent) : TScreenForm(parent) {
  setObjectName(QStringLiteral("TabSheet_Finish"));

  // Created back to front: later siblings are drawn over earlier ones.
  ImgFinish_Main = NewImage(this, QStringLiteral("ImgFinish_Main"), false);
  // Question n's controls sit at index n - 1 of each array.
  for (int n = 1; n <= kQuestionCount; ++n) {
    L_TaskNo[n - 1] = NewLabel(this, RowName("L_TaskNo_", n));
    L_RightAnswer[n - 1] = NewLabel(this, RowName("L_RightAnswer_", n));
    L_CursAnswer[n - 1] = NewLabel(this, RowName("L_CursAnswer_", n));
    Res_Img[n - 1] = NewImage(this, RowName("Res_Img_", n), false);
  }
  for (int n = 1; n <= kQuestionCount; ++n) {
    // Over the row's labels and mark, which take no clicks themselves.
    TImage* area = NewImage(this, RowName("Img_ReviewRow_", n), false);
    area->SetAutoSize(false);
    // The tag carries the question number. On a click it is turned back into that question's digit
    // key, so a click takes the same path as pressing the digit.
    area->SetTag(n);
    area->setCursor(Qt::PointingHandCursor);
    Img_ReviewRow[n - 1] = area;
    connect(area, &TImage::Click, this,
            [this](TImage* s) { screens::HandKeyToMain(this, TTicketReview::DigitOfQuestion(s->Tag())); });
  }
  ResImgYes = NewImage(this, QStringLiteral("ResImgYes"), false);
  L_TotalYes = NewLabel(this, QStringLiteral("L_TotalYes"));
  ResImgNo = NewImage(this, QStringLiteral("ResImgNo"), false);
  L_TotalNo = NewLabel(this, QStringLiteral("L_TotalNo"));
  RxLabel_Time = NewLabel(this, QStringLiteral("RxLabel_Time"));

  ImageMouse_ButtonRestart =
      static_cast<TImageMouse*>(NewImage(this, QStringLiteral("ImageMouse_ButtonRestart"), true));
  RetryPanel.Create(this, QStringLiteral("MenuRetry"));
  Img_MenuRetry = RetryPanel.Panel;
  Img_MenuRetry_Yes = RetryPanel.Yes;
  Img_MenuRetry_No = RetryPanel.No;
  // Stays hidden until Timer_Show_BtnRetry fires.
  ImageMouse_ButtonRestart->hide();

  // A four-cell strip. Cell 1 is the resting look; AnimateRestartPress plays cells 2 and 3.
  PNGCells_BtnRestart = NewStrip(this, "PNGCells_BtnRestart", 4);

  Timer_Show_BtnRetry = new QTimer(this);
  Timer_Show_BtnRetry->setObjectName(QStringLiteral("Timer_Show_BtnRetry"));
  // One second after each page show the button appears, and FormKeyDown drops every key until
  // then.
  Timer_Show_BtnRetry->setInterval(1000);
  connect(Timer_Show_BtnRetry, &QTimer::timeout, this, &TFormFinish::Timer_Show_BtnRetryTimer);

  WireStripButton(
      this, ImageMouse_ButtonRestart, [this] { return PNGCells_BtnRestart; }, {},
      [this] {
        // Tells HandleKeyDown not to play AnimateRestartPress for the Escape this click sends. The
        // final step of FormKeyDown clears the flag.
        RestartByMouse = true;
        screens::HandKeyToMain(this, vk::Escape);
      });
  connect(Img_MenuRetry_Yes, &TImage::Click, this, [this](TImage* s) { Img_MenuRetry_YesClick(s); });
  connect(Img_MenuRetry_No, &TImage::Click, this, [this](TImage* s) { Img_MenuRetry_NoClick(s); });

  // Last: over everything else on the page.
  Review = new TTicketReview(this, &Hooks);
}

TFormFinish::~TFormFinish() = default;

void TFormFinish::LayoutFinish() {
  const LayoutValues& v = Layout();
  const int SW = v.MonitorWidth, SH = v.MonitorHeight;
  const int OX = v.LayoutOriginX, OY = v.LayoutOriginY, AH = v.LayoutHeight;

  screens::LoadImage(ImgFinish_Main, kBackground);
  ImgFinish_Main->move(SW / 2 - ImgFinish_Main->width() / 2, SH / 2 - ImgFinish_Main->height() / 2);

  screens::LoadStrip(PNGCells_BtnRestart, kRetryButton);
  ShowStripCell(ImageMouse_ButtonRestart, PNGCells_BtnRestart, 1);
  ImageMouse_ButtonRestart->move(OX + R(470), OY + AH / 2 + R(191));

  RetryPanel.Load(kRetryPanel, kRetryYes, kRetryNo);
  // The panel's art for the taller design area is drawn 3 units wider to
  // the left, so it stands 3 units further left.
  RetryPanel.Place(QPoint(OX + (v.TallDesignArea() ? R(488) : R(491)), OY + AH / 2 + R(117)), QPoint(0, R(65)));

  // The rows hang from the screen's vertical centre; the columns from OX.
  const QColor numberColour(29, 122, 156);
  // Row n's top is SH / 2 - R(169) + (n - 1) * R(33). Row 1 starts 169 units above the screen's
  // centre, and each later row is one pitch lower.
  const int pitch = R(33);
  for (int n = 1; n <= kQuestionCount; ++n) {
    const int top = SH / 2 - R(169) + (n - 1) * pitch;
    TLabel* no = L_TaskNo[n - 1];
    ResultsFont(no, numberColour);
    no->SetCaption(QString::number(n));
    no->AdjustBounds();
    if (n == kQuestionCount) {
      // Two digits, centred under the single digit above.
      const TLabel* above = L_TaskNo[n - 2];
      no->move(above->x() + above->width() / 2 - no->width() / 2, top);
    } else {
      // Rows 1 to 9 share the left edge of the number column.
      no->move(OX + R(79), top);
    }
    ResultsFont(L_RightAnswer[n - 1], Qt::black);
    L_RightAnswer[n - 1]->move(OX + R(198), top);
    ResultsFont(L_CursAnswer[n - 1], Qt::black);
    L_CursAnswer[n - 1]->move(OX + R(333), top);

    TImage* mark = Res_Img[n - 1];
    screens::LoadImage(mark, kRight);
    // Centred vertically on the row's number label, which AdjustBounds has just sized.
    mark->move(OX + R(360), no->y() + no->height() / 2 - mark->height() / 2);
    // The row's band of the table, from its left edge to its right.
    Img_ReviewRow[n - 1]->SetBounds(OX + R(48), top - R(7), R(354), pitch);
  }
  // Tells the review that the page's layout has been redone.
  Review->MarkStale();

  ResultsFont(RxLabel_Time, QColor(255, 255, 128));
  RxLabel_Time->SetShadowColor(QColor(0, 187, 191));
  RxLabel_Time->SetShadowSize(0);
  RxLabel_Time->move(OX + R(220), SH / 2 + R(226));

  screens::LoadImage(ResImgYes, kRight);
  ResImgYes->move(OX + R(129), SH / 2 + R(187));
  screens::LoadImage(ResImgNo, kWrong);
  // The wrong mark shares the right mark's top.
  ResImgNo->move(OX + R(212), ResImgYes->y());

  ResultsFont(L_TotalYes, Qt::black);
  ResultsFont(L_TotalNo, Qt::black);
  // Texts first, so that the totals are centred on their marks with the
  // height of a line of text.
  SetTotals(0, 0);
  SetTimeUsed(0);
  // Each total starts at its mark's right edge and is centred on the mark's height.
  L_TotalYes->move(ResImgYes->x() + ResImgYes->width(),
                   ResImgYes->y() + ResImgYes->height() / 2 - L_TotalYes->height() / 2);
  L_TotalNo->move(ResImgNo->x() + ResImgNo->width(), ResImgNo->y() + ResImgNo->height() / 2 - L_TotalNo->height() / 2);
}

// Finds the controls by name and skips any name that is not found. Each row goes back to its
// number, dashes and a hidden mark, and the totals and time go back to zero.
void TFormFinish::ClearResults() {
  for (int n = 1; n <= kQuestionCount; ++n) {
    if (auto* no = findChild<TLabel*>(RowName("L_TaskNo_", n))) no->SetCaption(QString::number(n));
    if (auto* chosen = findChild<TLabel*>(RowName("L_CursAnswer_", n))) chosen->SetCaption(kDash);
    if (auto* right = findChild<TLabel*>(RowName("L_RightAnswer_", n))) right->SetCaption(kDash);
    if (auto* mark = findChild<TImage*>(RowName("Res_Img_", n))) mark->hide();
  }
  SetTotals(0, 0);
  SetTimeUsed(0);
}

void TFormFinish::ShowResults(const TicketState& ticket) {
  // Clearing first means a row left unset below shows dashes, not the previous ticket's values.
  ClearResults();
  // Keeps the address, not a copy. The ticket must outlive this page's display, because ReviewKey
  // reads it when Space is pressed.
  ticket_ = &ticket;
  Review->SetTicket(ticket);
  const TicketResult& result = ticket.Result;
  for (int n = 1; n <= kQuestionCount; ++n) {
    // The answers are indexed 1 to 10, like the rows.
    const AnswerEntry& e = result.Answer(n);
    auto* chosen = findChild<TLabel*>(RowName("L_CursAnswer_", n));
    auto* right = findChild<TLabel*>(RowName("L_RightAnswer_", n));
    auto* mark = findChild<TImage*>(RowName("Res_Img_", n));
    // Only Answered == 0 counts as unanswered. Any Correct value other than 1 loads the wrong
    // mark.
    if (e.Answered == 0) {
      if (chosen) chosen->SetCaption(kDash);
      if (right) right->SetCaption(kDash);
      if (mark) mark->hide();
      continue;
    }
    if (chosen) chosen->SetCaption(QString::number(e.Chosen));
    if (right) right->SetCaption(QString::number(e.Right));
    if (mark) {
      // A mark that fails to load here is not reported: the numbers say it.
      screens::LoadImage(mark, e.Correct == 1 ? kRight : kWrong, screens::OnFailure::Quiet);
      mark->show();
    }
  }
  SetTimeUsed(result.TimeUsed);
  SetTotals(result.RightCount, result.WrongCount);
  // Kept so that each page show and each F5 read out the same text.
  totalsSpoken_ = readaloud::TotalsText(result.RightCount, result.WrongCount, result.TimeUsed);
}

// Each total is a padded en dash and then its count. Example: right 7 gives "  –  7".
void TFormFinish::SetTotals(uint8_t right, uint8_t wrong) {
  const QString lead = QStringLiteral("  –  ");
  L_TotalYes->SetCaption(lead + QString::number(right));
  L_TotalNo->SetCaption(lead + QString::number(wrong));
}

void TFormFinish::SetTimeUsed(int32_t seconds) { RxLabel_Time->SetCaption(FormatMinSec(seconds)); }

void TFormFinish::SelectRetryYes() { RetryPanel.Choose(true); }

void TFormFinish::SelectRetryNo() { RetryPanel.Choose(false); }

// Plays cells 2, 3 and 2 with a 70 ms wait after each, then sets the button's tag to 1.
void TFormFinish::AnimateRestartPress() {
  ShowStripCell(ImageMouse_ButtonRestart, PNGCells_BtnRestart, 2);
  Hooks.Wait(70);
  ShowStripCell(ImageMouse_ButtonRestart, PNGCells_BtnRestart, 3);
  Hooks.Wait(70);
  ShowStripCell(ImageMouse_ButtonRestart, PNGCells_BtnRestart, 2);
  Hooks.Wait(70);
  ImageMouse_ButtonRestart->SetTag(1);
}

void TFormFinish::FormKeyDown(QObject*, uint16_t& key, Qt::KeyboardModifiers) {
  // While the timer runs the restart button is not yet up, so the key is dropped.
  if (Timer_Show_BtnRetry->isActive()) return;
  const uint16_t k = key;
  // The key is copied into the lambda; the reference parameter is not used inside it.
  GuardKeyDown([this, k] {
    // The restart button is back (unless the panel covers it) however the
    // handling ends.
    struct Final {
      TFormFinish* f;
      // A destructor, so it runs however HandleKeyDown ends, exceptions included. It puts cell 1
      // back when the button is hidden, shows the button only while the panel is closed, and
      // clears RestartByMouse so the next keyboard Enter or Escape animates again.
      ~Final() {
        if (!Shown(f->ImageMouse_ButtonRestart)) ShowStripCell(f->ImageMouse_ButtonRestart, f->PNGCells_BtnRestart, 1);
        f->ImageMouse_ButtonRestart->setVisible(!f->RetryPanel.IsShown());
        f->RestartByMouse = false;
      }
    } finalStep{this};
    HandleKeyDown(k);
  });
}

bool TFormFinish::ReviewKey(uint16_t k) {
  // While the review is open it takes every key, Escape included.
  if (Review->IsOpen()) {
    Review->KeyDown(k);
    return true;
  }
  // Only where the results wait for the restart button; the panel's keys
  // stay the panel's.
  if (RetryPanel.IsShown() || !Shown(ImageMouse_ButtonRestart)) return false;
  if (k == vk::Space) {
    // With no ticket shown yet, Space does nothing but is still taken.
    if (ticket_) Review->Open(TTicketReview::FirstToReview(ticket_->Result));
    return true;
  }
  // QuestionOfDigit gives 0 for any other key, which falls through to the results' own keys.
  if (const int n = TTicketReview::QuestionOfDigit(k)) {
    Review->Open(n);
    return true;
  }
  return false;
}

void TFormFinish::HandleKeyDown(uint16_t k) {
  // The order matters: the review sees keys before F5, Enter and Escape do, so those keys never
  // reach the panel while the review is open.
  if (HeldEnterOrEscape(k)) return;
  if (ReviewKey(k)) return;
  if (k == vk::F5 && !RetryPanel.IsShown()) {
    readaloud::Say(totalsSpoken_);
    return;
  }
  // A keyboard Enter or Escape with the button up plays its press. After a click, RestartByMouse
  // is set and the press is not played.
  if ((k == vk::Enter || k == vk::Escape) && Shown(ImageMouse_ButtonRestart) && !RestartByMouse) AnimateRestartPress();

  // Enter steps through the panel. If it is closed, it opens with Yes chosen. If open on Yes, a
  // sound plays and the page goes to the menu. If open on No, No is pressed and the panel closes.
  if (k == vk::Enter) {
    if (!RetryPanel.IsShown()) {
      readaloud::Stop();
      SelectRetryYes();
      RetryPanel.SetShown(true);
    } else if (RetryPanel.YesChosen()) {
      Hooks.PlayOpen();
      RetryPanel.Press(true, Hooks.Wait, 70, 200);
      ShowPage(Page::Menu);
    } else {
      RetryPanel.Press(false, Hooks.Wait, 70, 200);
      RetryPanel.SetShown(false);
    }
    return;
  }
  // Escape toggles the panel. If it is open, No is chosen and pressed. If it is closed, Yes is
  // chosen and read-aloud stops. Neither branch changes IsShown, so the line after them flips it.
  if (k == vk::Escape) {
    if (RetryPanel.IsShown()) {
      SelectRetryNo();
      RetryPanel.Press(false, Hooks.Wait, 70, 200);
    } else {
      readaloud::Stop();
      SelectRetryYes();
    }
    RetryPanel.SetShown(!RetryPanel.IsShown());
    return;
  }
  // Up and Down only move the choice while that choice is visible.
  if (k == vk::Up && Shown(Img_MenuRetry_Yes)) SelectRetryYes();
  if (k == vk::Down && Shown(Img_MenuRetry_No)) SelectRetryNo();
}

void TFormFinish::TabSheet_FinishShow() {
  // Each visit starts with the review and panel closed, the button hidden and its timer running,
  // and the totals spoken.
  Review->Close();
  RetryPanel.SetShown(false);
  ImageMouse_ButtonRestart->hide();
  Timer_Show_BtnRetry->start();
  readaloud::Say(totalsSpoken_);
}

void TFormFinish::TabSheet_FinishHide() {
  readaloud::Stop();
  Review->Close();
  RetryPanel.SetShown(false);
  ImageMouse_ButtonRestart->hide();
}

void TFormFinish::Timer_Show_BtnRetryTimer() {
  // Stopping in its own timeout makes the timer fire once per show.
  Timer_Show_BtnRetry->stop();
  // Hidden and shown again: the pointer is there once the button is,
  // whatever hid it before.
  SetCursorShown(false);
  ImageMouse_ButtonRestart->show();
  SetCursorShown(true);
}

// A click on Yes is handled as Enter, and a click on No as Escape.
void TFormFinish::Img_MenuRetry_YesClick(QObject*) { screens::HandKeyToMain(this, vk::Enter); }

void TFormFinish::Img_MenuRetry_NoClick(QObject*) { screens::HandKeyToMain(this, vk::Escape); }

void TFormFinish::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Page changes only; the window system showing the whole window again is
  // not a visit to this screen.
  if (!e->spontaneous()) TabSheet_FinishShow();
}

void TFormFinish::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  // Same rule as showEvent: only page changes stop read-aloud and close the review and panel.
  if (!e->spontaneous()) TabSheet_FinishHide();
}
