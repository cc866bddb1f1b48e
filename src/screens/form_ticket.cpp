#include "screens/form_ticket.h"

#include <QHideEvent>
#include <QPainter>
#include <algorithm>

#include "assets/picclip.h"
#include "assets/picturefile.h"
#include "assets/pngcells.h"
#include "controls/image.h"
#include "controls/imagemouse.h"
#include "controls/label.h"
#include "controls/shape.h"
#include "controls/stripcell.h"
#include "questionbank/tickets_db.h"
#include "screens/answer_mark.h"
#include "screens/next_question_pictures.h"
#include "screens/question_view.h"
#include "screens/read_aloud.h"
#include "screens/rule_note.h"
#include "screens/screen_util.h"
#include "screens/speaker_button.h"
#include "screens/ticket_pictures.h"
#include "shell/kiosk.h"
#include "shell/layout.h"
#include "shell/layout_pictures.h"
#include "shell/picture_cache.h"

using questionbank::QuestionMode;
namespace pics = ticket_pictures;
static_assert(kMaxVariants == questionbank::kVariantFields, "a variant on screen for each variant of the bank");

namespace {

constexpr int kAnimateMs = 50;

bool IsDigitKey(uint16_t key) { return key >= vk::Digit1 && key <= vk::Digit5; }
bool IsArrowKey(uint16_t key) { return key == vk::Left || key == vk::Up || key == vk::Right || key == vk::Down; }

}  // namespace

QColor TFormTicket::SelectedColor() { return TQuestionView::SelectedColor(); }
QColor TFormTicket::PaleColor() { return TQuestionView::PaleColor(); }
QColor TFormTicket::RightColor() { return TQuestionView::RightColor(); }
QColor TFormTicket::WrongColor() { return TQuestionView::WrongColor(); }

TFormTicket::TFormTicket(QWidget* parent)
    : TScreenForm(parent), ahead_(std::make_unique<PictureCache>(PictureCache::ForNextQuestion())) {
  setObjectName(QStringLiteral("TabSheet_Ticket"));

  // Created bottom to top: later controls lie over earlier ones.
  auto image = [this](const char* name) {
    auto* w = new TImage(this);
    w->setObjectName(QLatin1String(name));
    return w;
  };
  auto button = [this](const QString& name) {
    auto* w = new TImageMouse(this);
    w->setObjectName(name);
    w->setCursor(Qt::PointingHandCursor);
    return w;
  };
  Img_Background = image("Img_Background");
  Img_TaskRect = image("Img_TaskRect");
  Img_TaskText = image("Img_TaskText");
  for (int n = 1; n <= kQuestionCount; ++n) {
    TImage* b = image("Img_QButton");
    b->setObjectName(QStringLiteral("Img_QButton_%1").arg(n));
    b->setCursor(Qt::PointingHandCursor);
    b->SetTag(n);
    Img_QButton[n - 1] = b;
    connect(b, &TImage::Click, this, [this](TImage* s) { Img_QButton_1Click(s); });
  }
  Img_ClockBG = image("Img_ClockBG");
  Img_TimeData = image("Img_TimeData");
  CreateQuestionView();
  Img_PanelBottom = image("Img_PanelBottom");
  Img_PanelBottom_Res = image("Img_PanelBottom_Res");
  Img_PanelBottom_Res->hide();
  ImageMouse_Apply = button(QStringLiteral("ImageMouse_Apply"));
  ImageMouse_SkipCont = button(QStringLiteral("ImageMouse_SkipCont"));
  Img_Tip = image("Img_Tip");
  Img_Tip->hide();
  CreateRuleNote();

  CreateStripsAndClock();

  // The two bottom buttons. A press dragged off Apply still applies: the
  // learner meant it.
  WireStripButton(
      this, ImageMouse_Apply, [this] { return PNGCells_BtnApply; }, {.ActsAfterDragOff = true},
      [this] {
        if (MouseMayAct()) ApplyAnswer();
      });
  WireStripButton(
      this, ImageMouse_SkipCont, [this] { return SkipContStrip(); }, {}, [this] { SkipContClicked(); });
}

TFormTicket::~TFormTicket() { HandOverEndedTicket(); }

// The question's own controls are the view's; the ticket names them too
// and takes their clicks.
void TFormTicket::CreateQuestionView() {
  view_ = std::make_unique<TQuestionView>(
      this,
      TQuestionView::Options{.Prefix = QString(),
                             .Answering = true,
                             .LoadLayout = [this](TImage* i, const screens::Picture& p) { return LoadOrReport(i, p); },
                             .Ahead = ahead_.get()});
  const TQuestionView& v = *view_;
  LQ = v.LQ;
  Sh_WhitePanel = v.Sh_WhitePanel;
  ImgQ_43 = v.ImgQ_43;
  ImgQ = v.ImgQ;
  Img_Man = v.Img_Man;
  ImgGraphVar = v.ImgGraphVar;
  Img_SensVar = v.Img_SensVar;
  Sh_VarRect = v.Sh_VarRect;
  L_Var = v.L_Var;
  L_Var43 = v.L_Var43;
  Sh_Cursor43 = v.Sh_Cursor43;
  ImageMouse_VarCurs = v.ImageMouse_VarCurs;
  PicClip_AniCursor = v.PicClip_AniCursor;
  Timer_Blink_ShVarCursor = v.Timer_Blink_ShVarCursor;
  Timer_AniCursor = v.Timer_AniCursor;
  for (TImageMouse* a : Img_SensVar) connect(a, &TImage::Click, this, [this](TImage* s) { Img_SensVar_1Click(s); });
  for (const auto& labels : {L_Var, L_Var43})
    for (TLabel* l : labels) connect(l, &TLabel::Click, this, [this](TLabel* s) { L_Var_1Click(s); });
  // A click is the repeat key, so that one during a key's waits is dropped
  // like a key.
  connect(v.Speaker, &TSpeakerButton::Clicked, this, [this] { screens::HandKeyToMain(this, vk::F5); });
}

void TFormTicket::CreateStripsAndClock() {
  PNGCells_QButton = new TPNGCells(this);
  PNGCells_QButton->setObjectName(QStringLiteral("PNGCells_QButton"));
  PNGCells_BtnApply = new TPNGCells(this);
  PNGCells_BtnApply->setObjectName(QStringLiteral("PNGCells_BtnApply"));
  PNGCells_BtnSkip = new TPNGCells(this);
  PNGCells_BtnSkip->setObjectName(QStringLiteral("PNGCells_BtnSkip"));
  PNGCells_BtnContinue = new TPNGCells(this);
  PNGCells_BtnContinue->setObjectName(QStringLiteral("PNGCells_BtnContinue"));
  PicClipTimer = new TPicClip(this);
  PicClipTimer->setObjectName(QStringLiteral("PicClipTimer"));

  Timer_Control_Time_Limit = new QTimer(this);
  Timer_Control_Time_Limit->setObjectName(QStringLiteral("Timer_Control_Time_Limit"));
  Timer_Control_Time_Limit->setInterval(1000);
  connect(Timer_Control_Time_Limit, &QTimer::timeout, this, &TFormTicket::Timer_Control_Time_LimitTimer);
}

// ---- Helpers ----

// The ticket screen cannot run without its layout's pictures: a failure
// to read one ends the program.
bool TFormTicket::LoadOrReport(TImage* image, const screens::Picture& picture) {
  // The feedback's pictures come back after every answer, so they are kept
  // decoded (FeedbackPictureFiles) rather than read each time.
  if (ahead_->HandOver(image->Picture(), picture.Name())) return true;
  return screens::LoadImage(image, picture, screens::OnFailure::ReportAndClose);
}

TPNGCells* TFormTicket::SkipContStrip() const { return ContinueMode ? PNGCells_BtnContinue : PNGCells_BtnSkip; }

void TFormTicket::ReadRow(int n) {
  TDataModule_DB& db = DataModule_DB();
  // A row the bank does not have shows as an empty question rather than
  // as whatever row the query was left on.
  row_ = db.SetRecNo(n) ? questionbank::ReadQuestion(db) : questionbank::Question{};
}

bool TFormTicket::WaitStillRunning(int ms) {
  if (Hooks.Wait) Hooks.Wait(ms);
  return state_.Running;
}

// ---- Layout ----

// The screen is laid out from the top down; a part placed later reads the
// positions of the parts placed before it.
void TFormTicket::LayoutTicket() {
  LayoutQuestionArea();
  LayoutBanner();
  LayoutClock();
  view_->LayOutVariants();
  LayoutBottomPanel();
  LayoutRuleNote();
}

// The background, and the question's text and pictures on their white band.
void TFormTicket::LayoutQuestionArea() {
  const LayoutValues& L = Layout();
  const int SW = L.MonitorWidth, SH = L.MonitorHeight;

  Img_Background->SetAutoSize(true);
  LoadOrReport(Img_Background, pics::Background);
  Img_Background->move(SW / 2 - Img_Background->width() / 2, SH / 2 - Img_Background->height() / 2);
  view_->LayOutArea();
}

// The task banner: its text, the band that carries it to the left edge,
// the clock's background and the ten question buttons.
void TFormTicket::LayoutBanner() {
  const LayoutValues& L = Layout();
  const int OX = L.LayoutOriginX, OY = L.LayoutOriginY, AW = L.LayoutWidth;

  Img_TaskText->SetAutoSize(true);
  LoadOrReport(Img_TaskText, pics::Banner);
  Img_TaskText->move(OX, OY);

  Img_TaskRect->SetAutoSize(true);
  LoadOrReport(Img_TaskRect, pics::BannerBand);
  Img_TaskRect->SetAutoSize(false);
  Img_TaskRect->SetStretch(true);
  Img_TaskRect->SetBounds(0, OY, Img_TaskText->x(), Img_TaskRect->height());

  Img_ClockBG->SetAutoSize(true);
  LoadOrReport(Img_ClockBG, pics::ClockFace);
  Img_ClockBG->move(OX + AW - R(164), OY);

  if (LoadQuestionButtons()) {
    for (int n = 1; n <= kQuestionCount; ++n) {
      TImage* b = Img_QButton[n - 1];
      b->SetTag(n);
      b->SetAutoSize(true);
      b->move(OX + R(96) + (n - 1) * R(45), OY);
      ShowStripCell(b, PNGCells_QButton, 1, n + 1);
    }
  }
}

// The clock's digits on its background, drawn into an image of their own.
void TFormTicket::LayoutClock() {
  PicClipTimer->SetCols(13);
  PicClipTimer->SetRows(1);
  screens::LoadPicture(PicClipTimer->Picture(), pics::ClockDigits, screens::OnFailure::ReportAndClose);
  const int w = 5 * PicClipTimer->CellWidth() + 8;
  const int h = PicClipTimer->CellHeight();
  Img_TimeData->SetAutoSize(false);
  Img_TimeData->SetBounds(Img_ClockBG->x() + R(40), Img_TaskText->y() + Img_TaskText->height() / 2 - h / 2, w, h);
  // The digits are drawn in the clip's own pixels, which are denser than
  // logical ones on a dense monitor.
  const double ratio = PicClipTimer->Picture().Ratio();
  const int pw = 5 * PicClipTimer->CellPixelWidth() + RoundHalfEven(8 * ratio);
  const int ph = PicClipTimer->CellPixelHeight();
  clockImage_ = ph > 0 ? QImage(pw, ph, QImage::Format_ARGB32_Premultiplied) : QImage();
  if (!clockImage_.isNull()) clockImage_.fill(Qt::transparent);
  ShowClockImage();
  ResetClock();
}

// The bottom panel under the white band, its coloured copy for a judged
// answer, Apply in the middle, Skip/Continue right of it, the tip left.
void TFormTicket::LayoutBottomPanel() {
  const LayoutValues& L = Layout();
  const int OY = L.LayoutOriginY, AH = L.LayoutHeight, SW = L.MonitorWidth;

  Img_PanelBottom->SetAutoSize(true);
  LoadOrReport(Img_PanelBottom, pics::BottomPlain);
  Img_PanelBottom->SetAutoSize(false);
  Img_PanelBottom->SetStretch(true);
  const int top = Sh_WhitePanel->y() + Sh_WhitePanel->height();
  Img_PanelBottom->SetBounds(0, top, SW, OY + AH - top);
  Img_PanelBottom->show();

  Img_PanelBottom_Res->SetAutoSize(false);
  Img_PanelBottom_Res->SetStretch(true);
  Img_PanelBottom_Res->SetBounds(0, Img_PanelBottom->y(), SW, Img_PanelBottom->height());
  Img_PanelBottom_Res->hide();

  PNGCells_BtnApply->SetRows(4);
  PNGCells_BtnApply->SetCols(1);
  screens::LoadStrip(PNGCells_BtnApply, pics::ApplyButton, screens::OnFailure::ReportAndClose);
  ImageMouse_Apply->SetAutoSize(true);
  ShowStripCell(ImageMouse_Apply, PNGCells_BtnApply, 1);
  ImageMouse_Apply->SetTag(0);
  ImageMouse_Apply->move(SW / 2 - ImageMouse_Apply->width() / 2, screens::CentredOn(Img_PanelBottom, ImageMouse_Apply));

  PNGCells_BtnSkip->SetRows(4);
  PNGCells_BtnSkip->SetCols(1);
  screens::LoadStrip(PNGCells_BtnSkip, pics::SkipButton, screens::OnFailure::ReportAndClose);
  ImageMouse_SkipCont->SetAutoSize(true);
  ShowStripCell(ImageMouse_SkipCont, PNGCells_BtnSkip, 1);
  ImageMouse_SkipCont->move(ImageMouse_Apply->x() + ImageMouse_Apply->width() + R(30),
                            screens::CentredOn(Img_PanelBottom, ImageMouse_SkipCont));

  PNGCells_BtnContinue->SetRows(4);
  PNGCells_BtnContinue->SetCols(1);
  screens::LoadStrip(PNGCells_BtnContinue, pics::ContinueButton, screens::OnFailure::ReportAndClose);

  Img_Tip->SetAutoSize(true);
  LoadOrReport(Img_Tip, pics::Help);
  Img_Tip->move(ImageMouse_Apply->x() - Img_Tip->width() - R(30), screens::CentredOn(Img_PanelBottom, Img_Tip));
}

bool TFormTicket::LoadQuestionButtons() {
  PNGCells_QButton->SetCols(12);
  PNGCells_QButton->SetRows(4);
  return screens::LoadStrip(PNGCells_QButton, pics::QuestionButtons, screens::OnFailure::ReportAndClose);
}

// ---- Starting a ticket and showing a question ----

void TFormTicket::PrepareTicket() {
  TicketState& t = state_;
  // Everything of an earlier ticket is gone: answers, plans, selection.
  ResetTicketState(t);
  ClearQuestionArea();
  for (int n = 1; n <= kQuestionCount; ++n) ShowStripCell(Img_QButton[n - 1], PNGCells_QButton, 1, n + 1);
  t.CurrentQuestion = 0;
  ShowQuestion(1);
  // Apply waits for a variant; Skip is there from the start.
  t.AnswerShown = false;
  ResetBottomPanel();
  ImageMouse_Apply->setEnabled(false);
  ShowStripCell(ImageMouse_Apply, PNGCells_BtnApply, 4);
  SetSkipContEnabled(true);
  StartClock();
  MakeKeyReady();
  ticketStarted_ = QDateTime::currentDateTime();
  ticketEnd_ = results::How::Quit;
  ticketOpen_ = true;
}

void TFormTicket::ClearQuestionArea() { view_->Clear(); }

void TFormTicket::StartClock() {
  TicketState& t = state_;
  ResetClock();
  t.ElapsedSeconds = 0;
  t.TimeLimit = kTicketTimeLimit;
  DrawClock(FormatMinSec(t.TimeLimit));
  Timer_Control_Time_Limit->start();
}

void TFormTicket::ShowQuestion(int n) {
  TicketState& t = state_;
  if (n == t.CurrentQuestion || n < 1 || n > kQuestionCount) return;
  // Only once this question has its pictures are the next one's decoded, so
  // that no more than one question's pictures are held ahead.
  const DecodeNextQuestionAhead decodeNext(*ahead_, state_);
  DropSelection();
  MoveToQuestionButton(n);
  ReadRow(n);
  ResetApplyButton();
  // The last open question cannot be skipped: there is nothing to skip to.
  if (t.Result.AnsweredCount() == kQuestionCount - 1) SetSkipContEnabled(false);
  QuestionPlan& plan = t.Plan(n);
  t.VariantCount = static_cast<uint8_t>(PrepareVariants(plan));
  view_->Show(row_, plan, t.VariantCount);
  view_->ShowSpeaker(readaloud::Offered());
  ReadQuestionAloud();
}

void TFormTicket::ReadQuestionAloud() {
  const TicketState& t = state_;
  readaloud::Say(readaloud::QuestionText(row_, t.Plan(t.CurrentQuestion), t.VariantCount));
}

// Picture variants keep their stored places; text variants get the
// ticket's order once.
int TFormTicket::PrepareVariants(QuestionPlan& plan) const {
  if (row_.Mode() == QuestionMode::Graphic) {
    PrepareGraphicPlan(plan, row_.RightAnswer);
    return kMaxVariants;
  }
  const auto present = PresentVariants(row_);
  PrepareTextPlan(plan, present, row_.RightAnswer, row_.AutoRotation);
  return CountVariants(present);
}

// No variant chosen, no cursor, no mark or overlay of the question before.
void TFormTicket::DropSelection() {
  state_.SelectedVariant = 0;
  view_->DropSelection();
}

// The question left unanswered goes back to its plain button.
void TFormTicket::MoveToQuestionButton(int n) {
  TicketState& t = state_;
  if (t.CurrentQuestion != 0 && !t.Result.IsAnswered(t.CurrentQuestion)) SetQButtonState(t.CurrentQuestion, false);
  t.CurrentQuestion = static_cast<uint8_t>(n);
  SetQButtonState(n, true);
}

void TFormTicket::ResetApplyButton() {
  ImageMouse_Apply->setEnabled(false);
  ShowStripCell(ImageMouse_Apply, PNGCells_BtnApply, 4);
  ImageMouse_Apply->SetTag(0);
  Img_Tip->hide();
}

// ---- Drawing primitives ----

void TFormTicket::SetQButtonState(int n, bool current) {
  if (n < 1 || n > kQuestionCount) return;
  ShowStripCell(Img_QButton[n - 1], PNGCells_QButton, current ? 2 : 1, n + 1);
}

void TFormTicket::SetQButtonResult(int n, bool correct) {
  if (n < 1 || n > kQuestionCount) return;
  ShowStripCell(Img_QButton[n - 1], PNGCells_QButton, correct ? 3 : 4, n + 1);
}

void TFormTicket::HighlightSelectedVariant() { view_->Highlight(state_.SelectedVariant); }

void TFormTicket::PlaceFrame43(int i) {
  const QRect bounds = view_->Part(QuestionMode::Text43).FrameBounds(i);
  if (!bounds.isEmpty()) Sh_Cursor43->setGeometry(bounds);
}

void TFormTicket::ShowFrameCursor(bool show) { view_->ShowFrameCursor(show); }

void TFormTicket::ShowArrowCursor(bool show) { view_->ShowArrowCursor(show); }

int TFormTicket::ArrowFrame() const { return view_->ArrowFrame(); }

void TFormTicket::MarkRightVariant(int i) { MarkVariant(i, RightColor(), true); }

void TFormTicket::MarkWrongVariant(int i) { MarkVariant(i, WrongColor(), false); }

void TFormTicket::MarkVariant(int i, const QColor& colour, bool right) {
  if (i < 1 || i > kMaxVariants) return;
  Timer_Blink_ShVarCursor->stop();
  Sh_Cursor43->SetPenColor(colour);
  Sh_VarRect->SetPenColor(colour);
  view_->Current().Mark(i, colour, right);
}

void TFormTicket::Timer_Blink_ShVarCursorTimer() { view_->BlinkFrame(); }

void TFormTicket::Timer_AniCursorTimer() { view_->StepArrow(); }

// ---- Selection ----

void TFormTicket::SelectVariant(int position) {
  state_.SelectedVariant = position;
  if (view_->Current().Select(position, row_)) SetApplyEnabled(true);
}

void TFormTicket::L_Var_1Click(QObject* sender) {
  TicketState& t = state_;
  if (!MouseMayAct() || t.AnswerShown || view_->Mode() == QuestionMode::Graphic) return;
  auto* label = qobject_cast<TLabel*>(sender);
  if (!label || label->Tag() < 1 || label->Tag() > t.VariantCount) return;
  SelectVariant(label->Tag());
}

void TFormTicket::Img_SensVar_1Click(QObject* sender) {
  TicketState& t = state_;
  if (!MouseMayAct() || t.AnswerShown) return;
  auto* area = qobject_cast<TImage*>(sender);
  if (!area) return;
  SelectVariant(area->Tag());
}

void TFormTicket::Img_QButton_1Click(QObject* sender) {
  TicketState& t = state_;
  if (!MouseMayAct() || t.AnswerShown) return;
  auto* b = qobject_cast<TImage*>(sender);
  if (!b) return;
  const int n = b->Tag();
  if (n >= 1 && n <= kQuestionCount && n != t.CurrentQuestion && !t.Result.IsAnswered(n)) ShowQuestion(n);
}

// ---- The bottom panel ----

void TFormTicket::SetApplyEnabled(bool enabled) {
  if (ImageMouse_Apply->isEnabled() && !Img_Tip->isHidden()) return;
  Img_Tip->setVisible(enabled);
  ImageMouse_Apply->setEnabled(enabled);
  ShowStripCell(ImageMouse_Apply, PNGCells_BtnApply, enabled ? 1 : 4);
  ImageMouse_Apply->SetTag(enabled ? 0 : 1);
}

void TFormTicket::SetSkipContEnabled(bool enabled) {
  ImageMouse_SkipCont->setEnabled(enabled);
  ShowStripCell(ImageMouse_SkipCont, SkipContStrip(), enabled ? 1 : 4);
}

void TFormTicket::ShowContinueButton() {
  ContinueMode = true;
  ShowStripCell(ImageMouse_SkipCont, PNGCells_BtnContinue, 1);
  ImageMouse_SkipCont->SetTag(0);
}

void TFormTicket::ApplyAnswer(int chosen) {
  TicketState& t = state_;
  if (!ApplyAnswerState(t, chosen)) return;
  if (t.Result.AnsweredCount() == kQuestionCount) Timer_Control_Time_Limit->stop();
  ShowAnswerResult(t.CurrentEntry().Correct != 0);
}

void TFormTicket::ShowAnswerResult(bool correct) {
  TicketState& t = state_;
  t.AnswerShown = true;
  // The panel turns green or red with its message where the tip was.
  Img_Tip->hide();
  LoadOrReport(Img_PanelBottom_Res, correct ? pics::BottomRight : pics::BottomWrong);
  LoadOrReport(Img_Tip, correct ? pics::MessageRight : pics::MessageWrong);
  Img_PanelBottom->hide();
  Img_PanelBottom_Res->show();
  Img_Tip->show();
  ImageMouse_Apply->hide();
  SetQButtonResult(t.CurrentQuestion, correct);
  SetSkipContEnabled(true);
  ShowContinueButton();
  const AnswerEntry& e = t.CurrentEntry();
  MarkRightVariant(e.Right);
  if (e.Chosen != e.Right) MarkWrongVariant(e.Chosen);
  if (!correct) ShowRuleNote();
  readaloud::Say(correct ? readaloud::AnswerText(true, {}, {}, {}, {})
                         : readaloud::AnswerText(false, TRuleNote::YourAnswerText(row_, e.Chosen, e.Right),
                                                 TRuleNote::RightAnswerText(row_, e.Right), row_.Clause, row_.Explain));
}

void TFormTicket::ResetBottomPanel() {
  TicketState& t = state_;
  HideRuleNote();
  HideAnswerMarks();
  ImageMouse_SkipCont->hide();
  Img_Tip->hide();
  t.AnswerShown = false;
  Img_PanelBottom_Res->hide();
  Img_PanelBottom->show();
  ContinueMode = false;
  ImageMouse_SkipCont->setEnabled(true);
  ShowStripCell(ImageMouse_SkipCont, PNGCells_BtnSkip, 1);
  ImageMouse_SkipCont->SetTag(0);
  ImageMouse_SkipCont->show();
  LoadOrReport(Img_Tip, pics::Help);
  ImageMouse_Apply->show();
}

void TFormTicket::NextQuestion() {
  const TicketState& t = state_;
  ShowQuestion(NextOpenQuestion(t.Result, t.CurrentQuestion));
}

TPNGCells* TFormTicket::StripOf(const TImageMouse* button) const {
  return button == ImageMouse_Apply ? PNGCells_BtnApply : SkipContStrip();
}

void TFormTicket::AnimateButton(TImageMouse* button, bool press) {
  if (press) {
    keyClock_.start();
    keyWaits_ = 0;
    button->SetTag(1);
  }
  ShowStripCell(button, StripOf(button), 2);
  if (!WaitAnimationStep()) return;
  ShowStripCell(button, StripOf(button), press ? 3 : 1);
  if (!press) button->SetTag(0);
  WaitAnimationStep();
}

bool TFormTicket::WaitAnimationStep() {
  // Each step ends on one clock from the key's press: time spent outside
  // the waits (drawing a cell, showing the next question) or a wait that
  // oversleeps shortens the steps after it instead of adding up. A step
  // never lasts longer than its own length.
  ++keyWaits_;
  const qint64 behind = keyClock_.elapsed() - static_cast<qint64>(keyWaits_ - 1) * kAnimateMs;
  const qint64 left = std::clamp<qint64>(kAnimateMs - behind, 0, kAnimateMs);
  return WaitStillRunning(static_cast<int>(left));
}

bool TFormTicket::ClickByKey(TImageMouse* button) {
  AnimateButton(button, true);
  if (!state_.Running) return false;
  AnimateButton(button, false);
  return state_.Running;
}

void TFormTicket::FinishTicket() {
  TicketState& t = state_;
  // Once only, whichever of Continue, Enter and Escape comes first.
  if (!t.Running) return;
  t.Running = false;
  ImageMouse_SkipCont->setEnabled(false);
  readaloud::Stop();
  if (Hooks.PlayWin) Hooks.PlayWin();
  ticketEnd_ = results::How::Finished;
  ShowPage(Page::Finish);
}

void TFormTicket::SkipContClicked() {
  const TicketState& t = state_;
  if (!MouseMayAct() || !t.Running) return;
  if (t.AnswerShown) {
    if (t.Result.AnsweredCount() == kQuestionCount) {
      FinishTicket();
    } else {
      ResetBottomPanel();
      NextQuestion();
    }
  } else {
    NextQuestion();
  }
}

// ---- Keys ----

void TFormTicket::FormKeyDown(QObject*, uint16_t& key, Qt::KeyboardModifiers) {
  const uint16_t k = key;
  GuardKeyDown([this, k] { HandleKeyDown(k); });
}

void TFormTicket::HandleKeyDown(uint16_t key) {
  TicketState& t = state_;
  if (HeldEnterOrEscape(key)) return;
  // A judged answer stays as it is.
  if (t.AnswerShown && (IsArrowKey(key) || IsDigitKey(key))) return;
  // An ended ticket takes no more keys.
  if (!t.Running) return;
  switch (key) {
    case vk::F5: ReadQuestionAloud(); return;
    case vk::Enter:
      if (t.AnswerShown) {
        if (!ClickByKey(ImageMouse_SkipCont)) return;
        if (t.Result.AnsweredCount() == kQuestionCount) {
          FinishTicket();
        } else {
          ResetBottomPanel();
          NextQuestion();
        }
      } else if (ImageMouse_Apply->isEnabled()) {
        if (!ClickByKey(ImageMouse_Apply)) return;
        ApplyAnswer();
      } else if (ImageMouse_SkipCont->isEnabled()) {
        // The next question shows while Skip is still down.
        AnimateButton(ImageMouse_SkipCont, true);
        if (!t.Running) return;
        NextQuestion();
        AnimateButton(ImageMouse_SkipCont, false);
      }
      return;
    case vk::Escape:
      if (t.Result.AnsweredCount() == kQuestionCount) {
        if (!ClickByKey(ImageMouse_SkipCont)) return;
        FinishTicket();
      } else {
        ticketEnd_ = results::How::Left;
        ShowPage(Page::Menu);
      }
      return;
    default: break;
  }
  if (IsDigitKey(key)) {
    const int d = key - vk::Digit1 + 1;
    if (d <= t.VariantCount) SelectVariant(d);
    return;
  }
  const int step = view_->Current().SelectionStep(key);
  if (step != 0) SelectVariant(StepSelection(t.SelectedVariant, step, t.VariantCount));
}

// ---- The clock ----

void TFormTicket::DrawClock(const QString& text) {
  if (text.size() != 5 || clockImage_.isNull()) return;
  const int cw = PicClipTimer->CellPixelWidth();
  {
    QPainter p(&clockImage_);
    for (int i = 0; i < 5; ++i) {
      TPicture cell;
      // A character that cannot be drawn keeps the old pixels.
      if (!PicClipTimer->GetCell(ClockCellIndex(text[i]), 0, cell)) continue;
      const QRect place(i * cw, 0, cw, clockImage_.height());
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.fillRect(place, Qt::transparent);
      p.setCompositionMode(QPainter::CompositionMode_SourceOver);
      // Pixel for pixel, whatever the cell's ratio.
      p.drawImage(QRect(place.topLeft(), cell.Image().size()), cell.Image(), cell.Image().rect());
    }
  }
  ShowClockImage();
}

void TFormTicket::ShowClockImage() {
  QImage shown = clockImage_;
  shown.setDevicePixelRatio(PicClipTimer->Picture().Ratio());
  Img_TimeData->Picture().SetBitmap(shown);
}

void TFormTicket::ResetClock() {
  Timer_Control_Time_Limit->stop();
  DrawClock(QStringLiteral("--:--"));
}

void TFormTicket::Timer_Control_Time_LimitTimer() {
  TicketState& t = state_;
  if (!t.Running) {
    Timer_Control_Time_Limit->stop();
    return;
  }
  int32_t remaining = 0;
  if (!TickTimeLimit(t, remaining)) {
    DrawClock(FormatMinSec(remaining));
    return;
  }
  DrawClock(FormatMinSec(0));
  Timer_Control_Time_Limit->stop();
  readaloud::Stop();
  if (Hooks.PlayLose) Hooks.PlayLose();
  ticketEnd_ = results::How::Time;
  ShowPage(Page::Finish);
}

// ---- Leaving the screen ----

void TFormTicket::TabSheet_TicketHide() {
  readaloud::Stop();
  HandOverEndedTicket();
  state_.SelectedVariant = 0;
  ShowArrowCursor(false);
  ShowFrameCursor(false);
  ResetClock();
  // A ticket that is over needs none of its pictures held ahead.
  ahead_->Want({});
  // Whatever hid the page (results, Escape to the menu), this ticket takes
  // no more answers; the next PrepareTicket starts a new one.
  state_.Running = false;
}

void TFormTicket::hideEvent(QHideEvent* e) {
  TScreenForm::hideEvent(e);
  if (!e->spontaneous()) TabSheet_TicketHide();
}

// ---- Keeping the ended ticket ----

void TFormTicket::HandOverEndedTicket() {
  static_assert(kQuestionCount == results::kQuestions);
  if (!ticketOpen_) return;
  ticketOpen_ = false;
  if (!App().TicketEnded) return;
  const TicketState& t = state_;
  results::TicketRecord record;
  record.started = ticketStarted_;
  record.ended = QDateTime::currentDateTime();
  record.how = ticketEnd_;
  // The clock as the results screen shows it; a ticket cut short, as far
  // as it got.
  const bool judged = ticketEnd_ == results::How::Finished || ticketEnd_ == results::How::Time;
  record.timeUsed = judged ? t.Result.TimeUsed : t.ElapsedSeconds;
  TDataModule_DB& bank = DataModule_DB();
  for (int n = 1; n <= kQuestionCount; ++n) {
    const AnswerEntry& a = t.Result.Answer(n);
    results::QuestionOutcome& q = record.questions[n - 1];
    q.verdict = !a.Answered ? results::Verdict::Unanswered
                : a.Correct ? results::Verdict::Right
                            : results::Verdict::Wrong;
    q.chosen = a.Answered ? a.Chosen : 0;
    q.right = a.Answered ? a.Right : t.Plan(n).RightPos;
    q.clause = bank.SetRecNo(n) ? bank.FieldText(QStringLiteral("Clause")) : QString();
  }
  App().TicketEnded(record);
}
