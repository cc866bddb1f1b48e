#include "screens/form_ticket.h"

#include <QHideEvent>
#include <QPainter>

#include "controls/imagemouse.h"
#include "assets/picclip.h"
#include "assets/picturefile.h"
#include "assets/pngcells.h"
#include "controls/stripcell.h"
#include "controls/image.h"
#include "controls/label.h"
#include "controls/shape.h"
#include "questionbank/tickets_db.h"
#include "screens/answer_mark.h"
#include "screens/next_question_pictures.h"
#include "screens/screen_util.h"
#include "shell/kiosk.h"
#include "shell/layout.h"
#include "shell/layout_pictures.h"
#include "shell/pictures_ahead.h"

using questionbank::QuestionMode;
static_assert(kMaxVariants == questionbank::kVariantFields, "a variant on screen for each variant of the bank");

namespace {

constexpr int kArrowFrames = 14;
constexpr int kBlinkStrongMs = 1000;
constexpr int kBlinkPaleMs = 200;
constexpr int kAnimateMs = 50;

bool IsDigitKey(uint16_t key) { return key >= vk::Digit1 && key <= vk::Digit5; }
bool IsArrowKey(uint16_t key) {
  return key == vk::Left || key == vk::Up || key == vk::Right || key == vk::Down;
}

// The variants of a mode stand in a row or in a column: the arrow keys
// along it move the choice by one (-1, +1), the others not at all (0).
int SelectionStep(QuestionMode mode, uint16_t key) {
  switch (mode) {
    case QuestionMode::Graphic: return key == vk::Left ? -1 : key == vk::Right ? +1 : 0;
    case QuestionMode::Text43:
    case QuestionMode::TextWide: return key == vk::Up ? -1 : key == vk::Down ? +1 : 0;
  }
  return 0;
}

}  // namespace

QColor TFormTicket::SelectedColor() { return QColor(29, 122, 156); }
QColor TFormTicket::PaleColor() { return QColor(177, 213, 226); }
QColor TFormTicket::RightColor() { return QColor(71, 204, 201); }
QColor TFormTicket::WrongColor() { return QColor(241, 75, 105); }

TFormTicket::TFormTicket(QWidget* parent) : TScreenForm(parent), ahead_(std::make_unique<PicturesAhead>()) {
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
  auto shape = [this](const char* name) {
    auto* w = new TShape(this);
    w->setObjectName(QLatin1String(name));
    // A frame lies over what it marks; clicks go through to that.
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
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
  LQ = new TLabel(this);
  LQ->setObjectName(QStringLiteral("LQ"));
  Sh_WhitePanel = shape("Sh_WhitePanel");
  ImgQ_43 = image("ImgQ_43");
  ImgQ = image("ImgQ");
  Img_Man = image("Img_Man");
  Img_Man->hide();
  ImgGraphVar = image("ImgGraphVar");
  ImgGraphVar->hide();
  for (int i = 1; i <= kMaxVariants; ++i) {
    TImageMouse* a = button(QStringLiteral("Img_SensVar_%1").arg(i));
    a->SetTag(i);
    Img_SensVar[i - 1] = a;
    connect(a, &TImage::Click, this, [this](TImage* s) { Img_SensVar_1Click(s); });
  }
  Sh_VarRect = shape("Sh_VarRect");
  Sh_VarRect->hide();
  Sh_VarRect->SetTag(1);
  for (int i = 1; i <= kMaxVariants; ++i) {
    auto* l = new TLabel(this);
    l->setObjectName(QStringLiteral("L_Var_%1").arg(i));
    l->setCursor(Qt::PointingHandCursor);
    l->SetTag(i);
    L_Var[i - 1] = l;
    connect(l, &TLabel::Click, this, [this](TLabel* s) { L_Var_1Click(s); });
  }
  for (int i = 1; i <= kMaxVariants; ++i) {
    auto* l = new TLabel(this);
    l->setObjectName(QStringLiteral("L_Var43_%1").arg(i));
    l->setCursor(Qt::PointingHandCursor);
    l->SetTag(i);
    L_Var43[i - 1] = l;
    connect(l, &TLabel::Click, this, [this](TLabel* s) { L_Var_1Click(s); });
  }
  Sh_Cursor43 = shape("Sh_Cursor43");
  Sh_Cursor43->hide();
  Sh_Cursor43->SetTag(1);
  ImageMouse_VarCurs = button(QStringLiteral("ImageMouse_VarCurs"));
  ImageMouse_VarCurs->setCursor(Qt::ArrowCursor);
  ImageMouse_VarCurs->hide();
  Img_PanelBottom = image("Img_PanelBottom");
  Img_PanelBottom_Res = image("Img_PanelBottom_Res");
  Img_PanelBottom_Res->hide();
  ImageMouse_Apply = button(QStringLiteral("ImageMouse_Apply"));
  ImageMouse_SkipCont = button(QStringLiteral("ImageMouse_SkipCont"));
  Img_Tip = image("Img_Tip");
  Img_Tip->hide();
  CreateRuleNote();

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
  PicClip_AniCursor = new TPicClip(this);
  PicClip_AniCursor->setObjectName(QStringLiteral("PicClip_AniCursor"));

  Timer_Blink_ShVarCursor = new QTimer(this);
  Timer_Blink_ShVarCursor->setObjectName(QStringLiteral("Timer_Blink_ShVarCursor"));
  Timer_Blink_ShVarCursor->setInterval(800);
  connect(Timer_Blink_ShVarCursor, &QTimer::timeout, this, &TFormTicket::Timer_Blink_ShVarCursorTimer);
  Timer_AniCursor = new QTimer(this);
  Timer_AniCursor->setObjectName(QStringLiteral("Timer_AniCursor"));
  Timer_AniCursor->setInterval(60);
  connect(Timer_AniCursor, &QTimer::timeout, this, &TFormTicket::Timer_AniCursorTimer);
  Timer_Control_Time_Limit = new QTimer(this);
  Timer_Control_Time_Limit->setObjectName(QStringLiteral("Timer_Control_Time_Limit"));
  Timer_Control_Time_Limit->setInterval(1000);
  connect(Timer_Control_Time_Limit, &QTimer::timeout, this, &TFormTicket::Timer_Control_Time_LimitTimer);

  // The two bottom buttons. A press dragged off Apply still applies: the
  // learner meant it.
  WireStripButton(this, ImageMouse_Apply, [this] { return PNGCells_BtnApply; }, {.ActsAfterDragOff = true}, [this] {
    if (MouseMayAct()) ApplyAnswer();
  });
  WireStripButton(this, ImageMouse_SkipCont, [this] { return SkipContStrip(); }, {}, [this] { SkipContClicked(); });
}

TFormTicket::~TFormTicket() { HandOverEndedTicket(); }

// ---- Helpers ----

// The ticket screen cannot run without its layout's pictures: a failure
// to read one ends the program.
bool TFormTicket::LoadOrReport(TImage* image, const QString& name) {
  // Decode-ahead: the feedback's pictures are kept decoded (FeedbackPictureFiles).
  if (ahead_->HandOver(image->Picture(), name)) return true;
  return screens::LoadImage(image, name, screens::OnFailure::ReportAndClose);
}

bool TFormTicket::LoadQuestionPicture(TImage* image, const QString& name) {
  const QString file = name + QStringLiteral(".BPF");
  // Decode-ahead: the next question's pictures were decoded while this one was read.
  if (questionbank::IsPictureName(name) &&
      (ahead_->HandOver(image->Picture(), file) || LoadLayoutPicture(image->Picture(), file)))
    return true;
  // Another question's picture must not stand in for the missing one.
  image->Picture().Clear();
  screens::ReportReadError(file);
  return false;
}

TPNGCells* TFormTicket::SkipContStrip() const {
  return Ticket().ContinueMode ? PNGCells_BtnContinue : PNGCells_BtnSkip;
}

void TFormTicket::ReadRow(int n) {
  TDataModule_DB& db = DataModule_DB();
  // A row the bank does not have shows as an empty question rather than
  // as whatever row the query was left on.
  row_ = db.SetRecNo(n) ? questionbank::ReadQuestion(db) : questionbank::Question{};
  mode_ = row_.Mode();
}

bool TFormTicket::WaitStillRunning(int ms) {
  if (Hooks.Wait) Hooks.Wait(ms);
  return Ticket().Running;
}

// ---- Layout ----

std::vector<LayoutPictureName> TFormTicket::StartupPictures() {
  return {{QStringLiteral("BGRND.BPF"), false}, {QStringLiteral("DUMMY_43.BPF"), false},
          {QStringLiteral("DUMMY.BPF"), false}, {QStringLiteral("TASK.BPF"), false},
          {QStringLiteral("TaskRect.BPF"), false}, {QStringLiteral("CLOCKBG.BPF"), false},
          {QStringLiteral("QBD.BPF"), true}, {QStringLiteral("DIGTM.BPF"), false},
          {QStringLiteral("ANICUR.BPF"), false}, {QStringLiteral("VarRight.BPF"), false},
          {QStringLiteral("BottomTrans.BPF"), false}, {QStringLiteral("BTNAPPLY.BPF"), true},
          {QStringLiteral("BTNSKIP.BPF"), true}, {QStringLiteral("BTNCONT.BPF"), true},
          {QStringLiteral("HELP.BPF"), false}};
}

// The screen is laid out from the top down; a part placed later reads the
// positions of the parts placed before it.
void TFormTicket::LayoutTicket() {
  LayoutQuestionArea();
  LayoutBanner();
  LayoutClock();
  LayoutTextVariants();
  LayoutGraphicVariants();
  LayoutBottomPanel();
  LayoutRuleNote();
}

// The background, the question picture in both sizes on its white band,
// the overlay of a graphic variant over the wide picture, and the text.
void TFormTicket::LayoutQuestionArea() {
  const LayoutValues& L = Layout();
  const int OX = L.LayoutOriginX, OY = L.LayoutOriginY;
  const int SW = L.MonitorWidth, SH = L.MonitorHeight;

  Img_Background->SetAutoSize(true);
  LoadOrReport(Img_Background, QStringLiteral("BGRND.BPF"));
  Img_Background->move(SW / 2 - Img_Background->width() / 2, SH / 2 - Img_Background->height() / 2);

  ImgQ_43->SetAutoSize(true);
  LoadOrReport(ImgQ_43, QStringLiteral("DUMMY_43.BPF"));
  ImgQ_43->move(OX + R(5), OY + R(122));

  ImgQ->SetAutoSize(true);
  LoadOrReport(ImgQ, QStringLiteral("DUMMY.BPF"));
  ImgQ->move(SW / 2 - ImgQ->width() / 2, ImgQ_43->y());

  Sh_WhitePanel->SetPenColor(Qt::white);
  Sh_WhitePanel->SetBrushColor(Qt::white);
  Sh_WhitePanel->SetBounds(0, ImgQ_43->y() - R(5), SW, ImgQ_43->height() + 2 * R(5));

  Img_Man->SetAutoSize(true);
  Img_Man->SetBounds(ImgQ->x(), ImgQ->y(), ImgQ->width(), ImgQ->height());
  Img_Man->hide();
}

// The task banner: its text, the band that carries it to the left edge,
// the clock's background and the ten question buttons.
void TFormTicket::LayoutBanner() {
  const LayoutValues& L = Layout();
  const int OX = L.LayoutOriginX, OY = L.LayoutOriginY, AW = L.LayoutWidth;

  Img_TaskText->SetAutoSize(true);
  LoadOrReport(Img_TaskText, QStringLiteral("TASK.BPF"));
  Img_TaskText->move(OX, OY);

  Img_TaskRect->SetAutoSize(true);
  LoadOrReport(Img_TaskRect, QStringLiteral("TaskRect.BPF"));
  Img_TaskRect->SetAutoSize(false);
  Img_TaskRect->SetStretch(true);
  Img_TaskRect->SetBounds(0, OY, Img_TaskText->x(), Img_TaskRect->height());

  Img_ClockBG->SetAutoSize(true);
  LoadOrReport(Img_ClockBG, QStringLiteral("CLOCKBG.BPF"));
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
  if (!LoadLayoutPicture(PicClipTimer->Picture(), QStringLiteral("DIGTM.BPF")))
    screens::ReportReadError(QStringLiteral("DIGTM.BPF"), true);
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

// The question text, the wide variants with the animated arrow before the
// chosen one, and the 4:3 variants beside the picture with their frame.
void TFormTicket::LayoutTextVariants() {
  const LayoutValues& L = Layout();
  const int OX = L.LayoutOriginX, OY = L.LayoutOriginY;

  screens::TicketTextStyle(LQ);
  LQ->SetWordWrap(true);
  LQ->SetAutoSize(false);
  LQ->SetBounds(OX + R(44), OY + R(58), R(610), R(55));

  for (int i = 1; i <= kMaxVariants; ++i) {
    TLabel* l = L_Var[i - 1];
    screens::TicketTextStyle(l);
    l->SetAutoSize(true);
    l->SetTag(i);
    const int top = i == 1 ? OY + R(374) : L_Var[0]->y() + (i - 1) * R(30);
    l->move(i == 1 ? OX + R(180) : L_Var[0]->x(), top);
  }
  for (int i = 1; i <= kMaxVariants; ++i) {
    TLabel* l = L_Var43[i - 1];
    screens::TicketTextStyle(l);
    l->SetWordWrap(true);
    l->SetAutoSize(true);
    l->SetTag(i);
    l->SetMinWidth(R(218));
    const int top = i == 1 ? Sh_WhitePanel->y() + R(40) : L_Var43[0]->y() + (i - 1) * R(30);
    l->SetBounds(OX + R(547), top, R(218), l->height());
  }
  Sh_Cursor43->SetPenWidth(R(2));

  PicClip_AniCursor->SetCols(kArrowFrames);
  PicClip_AniCursor->SetRows(1);
  PicClip_AniCursor->SetMasked(false);
  if (!LoadLayoutPicture(PicClip_AniCursor->Picture(), QStringLiteral("ANICUR.BPF")))
    screens::ReportReadError(QStringLiteral("ANICUR.BPF"), true);
  ImageMouse_VarCurs->SetAutoSize(true);
  {
    TPicture cell;
    if (PicClip_AniCursor->GetCell(0, 0, cell)) ImageMouse_VarCurs->SetPicture(&cell);
  }
  ImageMouse_VarCurs->move(L_Var[0]->x() - ImageMouse_VarCurs->width() - R(10), L_Var[0]->y());
}

// The row of graphic variants under the wide picture: its picture, five
// click areas of a mark's size across the picture's width, and the frame
// around the chosen one.
void TFormTicket::LayoutGraphicVariants() {
  ImgGraphVar->SetAutoSize(true);
  ImgGraphVar->move(ImgQ->x(), Layout().LayoutOriginY + R(370));
  ImgGraphVar->hide();

  // The first area takes the mark's size from its picture, which is then
  // taken away again: a mark shows only once an answer is judged.
  TImageMouse* first = Img_SensVar[0];
  first->SetStretch(false);
  first->SetAutoSize(true);
  first->show();
  LoadOrReport(first, QStringLiteral("VarRight.BPF"));
  first->SetAutoSize(false);
  first->move(ImgQ->x(), ImgGraphVar->y());
  first->SetTag(1);
  for (int i = 2; i <= kMaxVariants; ++i) {
    TImageMouse* a = Img_SensVar[i - 1];
    a->SetAutoSize(false);
    a->SetBounds(ImgQ->x() + (ImgQ->width() / 5) * (i - 1), first->y(), first->width(), first->width());
    a->SetTag(i);
    a->Picture().Clear();
  }
  first->Picture().Clear();

  Sh_VarRect->SetPenWidth(R(3));
  Sh_VarRect->resize(R(110), R(124));
  Sh_VarRect->move(Sh_VarRect->x(), first->y() + first->height() / 2 - Sh_VarRect->height() / 2);
  Sh_VarRect->hide();
}

// The bottom panel under the white band, its coloured copy for a judged
// answer, Apply in the middle, Skip/Continue right of it, the tip left.
void TFormTicket::LayoutBottomPanel() {
  const LayoutValues& L = Layout();
  const int OY = L.LayoutOriginY, AH = L.LayoutHeight, SW = L.MonitorWidth;

  Img_PanelBottom->SetAutoSize(true);
  LoadOrReport(Img_PanelBottom, QStringLiteral("BottomTrans.BPF"));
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
  screens::LoadStrip(PNGCells_BtnApply, QStringLiteral("BTNAPPLY.BPF"), screens::OnFailure::ReportAndClose);
  ImageMouse_Apply->SetAutoSize(true);
  ShowStripCell(ImageMouse_Apply, PNGCells_BtnApply, 1);
  ImageMouse_Apply->SetTag(0);
  ImageMouse_Apply->move(SW / 2 - ImageMouse_Apply->width() / 2, screens::CentredOn(Img_PanelBottom, ImageMouse_Apply));

  PNGCells_BtnSkip->SetRows(4);
  PNGCells_BtnSkip->SetCols(1);
  screens::LoadStrip(PNGCells_BtnSkip, QStringLiteral("BTNSKIP.BPF"), screens::OnFailure::ReportAndClose);
  ImageMouse_SkipCont->SetAutoSize(true);
  ShowStripCell(ImageMouse_SkipCont, PNGCells_BtnSkip, 1);
  ImageMouse_SkipCont->move(ImageMouse_Apply->x() + ImageMouse_Apply->width() + R(30),
                            screens::CentredOn(Img_PanelBottom, ImageMouse_SkipCont));

  PNGCells_BtnContinue->SetRows(4);
  PNGCells_BtnContinue->SetCols(1);
  screens::LoadStrip(PNGCells_BtnContinue, QStringLiteral("BTNCONT.BPF"), screens::OnFailure::ReportAndClose);

  Img_Tip->SetAutoSize(true);
  LoadOrReport(Img_Tip, QStringLiteral("HELP.BPF"));
  Img_Tip->move(ImageMouse_Apply->x() - Img_Tip->width() - R(30), screens::CentredOn(Img_PanelBottom, Img_Tip));
}

bool TFormTicket::LoadQuestionButtons() {
  PNGCells_QButton->SetCols(12);
  PNGCells_QButton->SetRows(4);
  return screens::LoadStrip(PNGCells_QButton, QStringLiteral("QBD.BPF"), screens::OnFailure::ReportAndClose);
}

// ---- Starting a ticket and showing a question ----

void TFormTicket::PrepareTicket() {
  TicketState& t = Ticket();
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

void TFormTicket::ClearQuestionArea() {
  LQ->SetCaption(QString());
  for (int i = 0; i < kMaxVariants; ++i) {
    L_Var[i]->SetCaption(QString());
    L_Var43[i]->SetCaption(QString());
  }
  ShowArrowCursor(false);
  Timer_Blink_ShVarCursor->stop();
  Sh_Cursor43->hide();
  Sh_VarRect->hide();
  ImgGraphVar->hide();
  Img_Man->hide();
}

void TFormTicket::StartClock() {
  TicketState& t = Ticket();
  ResetClock();
  t.ElapsedSeconds = 0;
  t.TimeLimit = kTicketTimeLimit;
  DrawClock(FormatMinSec(t.TimeLimit));
  Timer_Control_Time_Limit->start();
}

void TFormTicket::ShowQuestion(int n) {
  TicketState& t = Ticket();
  if (n == t.CurrentQuestion || n < 1 || n > kQuestionCount) return;
  // Decode-ahead: once this question has its pictures, the next one's are decoded.
  const DecodeNextQuestionAhead decodeNext(*ahead_);
  DropSelection();
  MoveToQuestionButton(n);
  ReadRow(n);
  ResetApplyButton();
  // The last open question cannot be skipped: there is nothing to skip to.
  if (t.Result.AnsweredCount() == kQuestionCount - 1) SetSkipContEnabled(false);
  LQ->SetCaption(row_.QText);
  QuestionPlan& plan = t.Plan(n);
  switch (mode_) {
    case QuestionMode::Graphic:
      ShowGraphicVariants(plan);
      break;
    case QuestionMode::Text43:
    case QuestionMode::TextWide:
      ShowTextVariants(plan);
      break;
  }
}

// No variant chosen, no cursor, no mark or overlay of the question before.
void TFormTicket::DropSelection() {
  ShowArrowCursor(false);
  ShowFrameCursor(false);
  Ticket().SelectedVariant = 0;
  HighlightSelectedVariant();
  Img_Man->hide();
  for (TImageMouse* a : Img_SensVar) a->Picture().Clear();
  Img_Man->Picture().Clear();
}

// The question left unanswered goes back to its plain button.
void TFormTicket::MoveToQuestionButton(int n) {
  TicketState& t = Ticket();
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

// The wide picture with the row of variant pictures under it; no labels.
// Without the variants' picture the click areas keep their earlier state.
void TFormTicket::ShowGraphicVariants(QuestionPlan& plan) {
  ImgQ_43->hide();
  LoadQuestionPicture(ImgQ, row_.Graph);
  ImgQ->show();
  Img_Man->show();
  for (int i = 0; i < kMaxVariants; ++i) {
    L_Var[i]->SetCaption(QString());
    L_Var[i]->hide();
    L_Var43[i]->SetCaption(QString());
    L_Var43[i]->hide();
  }
  PrepareGraphicPlan(plan, row_.RightAnswer);
  Ticket().VariantCount = kMaxVariants;
  if (!LoadQuestionPicture(ImgGraphVar, row_.VarGraph)) return;
  ImgGraphVar->move(Layout().MonitorWidth / 2 - ImgGraphVar->width() / 2, ImgGraphVar->y());
  ImgGraphVar->show();
  for (TImageMouse* a : Img_SensVar) a->show();
}

// Each text mode shows its own picture and only its own labels, in the
// plan's order, numbered as shown.
void TFormTicket::ShowTextVariants(QuestionPlan& plan) {
  TicketState& t = Ticket();
  const bool is43 = mode_ == QuestionMode::Text43;
  TImage* picture = is43 ? ImgQ_43 : ImgQ;
  LoadQuestionPicture(picture, row_.Graph);
  ImgQ_43->setVisible(is43);
  ImgQ->setVisible(!is43);
  Img_Man->setVisible(!is43);
  ImgGraphVar->hide();
  for (TImageMouse* a : Img_SensVar) a->hide();

  std::array<bool, kMaxVariants> present{};
  for (int k = 0; k < kMaxVariants; ++k) present[k] = !row_.VarText[k].isEmpty();
  t.VariantCount = static_cast<uint8_t>(CountVariants(present));
  PrepareTextPlan(plan, present, row_.RightAnswer, row_.AutoRotation);

  const auto& shown = is43 ? L_Var43 : L_Var;
  const auto& other = is43 ? L_Var : L_Var43;
  for (int i = 1; i <= kMaxVariants; ++i) {
    other[i - 1]->SetCaption(QString());
    other[i - 1]->hide();
    const int stored = plan.OrderAt(i);
    const bool exists = i <= t.VariantCount && stored >= 1;
    shown[i - 1]->SetCaption(exists ? DecorateVariantText(row_.VarText[stored - 1], i) : QString());
    shown[i - 1]->setVisible(exists);
  }
  // A 4:3 variant may wrap to several lines; the next one starts below it.
  for (int i = 2; i <= kMaxVariants; ++i) {
    const TLabel* above = L_Var43[i - 2];
    L_Var43[i - 1]->move(L_Var43[i - 1]->x(), above->y() + above->height() + R(20));
  }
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

void TFormTicket::HighlightSelectedVariant() {
  const int selected = Ticket().SelectedVariant;
  for (int i = 1; i <= kMaxVariants; ++i) {
    const QColor c = i == selected ? SelectedColor() : QColor(Qt::black);
    L_Var[i - 1]->SetFontColor(c);
    L_Var43[i - 1]->SetFontColor(c);
  }
}

void TFormTicket::PlaceFrame43(int i) {
  if (i < 1 || i > kMaxVariants) return;
  const TLabel* l = L_Var43[i - 1];
  const int p = Sh_Cursor43->PenWidth();
  Sh_Cursor43->SetBounds(l->x() - 8 * p, l->y() - 4 * p, l->width() + 16 * p, l->height() + 8 * p);
}

void TFormTicket::ShowFrameCursor(bool show) {
  if (!show) {
    // Hiding a frame that is not up changes nothing, so both go.
    Timer_Blink_ShVarCursor->stop();
    Sh_Cursor43->hide();
    Sh_VarRect->hide();
    return;
  }
  TShape* frame = FrameOfMode();
  if (!frame) return;
  frame->SetPenColor(SelectedColor());
  frame->show();
  frame->raise();
  frame->SetTag(1);
  Timer_Blink_ShVarCursor->setInterval(kBlinkStrongMs);
  Timer_Blink_ShVarCursor->start();
}

TShape* TFormTicket::FrameOfMode() const {
  switch (mode_) {
    case QuestionMode::Graphic: return Sh_VarRect;
    case QuestionMode::Text43: return Sh_Cursor43;
    case QuestionMode::TextWide: return nullptr;
  }
  return nullptr;
}

void TFormTicket::ShowArrowCursor(bool show) {
  if (show == !ImageMouse_VarCurs->isHidden()) return;
  arrowFrame_ = 0;
  TPicture cell;
  if (PicClip_AniCursor->GetCell(0, 0, cell)) ImageMouse_VarCurs->SetPicture(&cell);
  if (!show) {
    Timer_AniCursor->stop();
    ImageMouse_VarCurs->hide();
  } else {
    ImageMouse_VarCurs->show();
    Timer_AniCursor->start();
  }
}

void TFormTicket::MarkRightVariant(int i) { MarkVariant(i, RightColor(), QStringLiteral("VarRight.BPF")); }

void TFormTicket::MarkWrongVariant(int i) { MarkVariant(i, WrongColor(), QStringLiteral("VarNoRight.BPF")); }

void TFormTicket::MarkVariant(int i, const QColor& colour, const QString& graphicMark) {
  if (i < 1 || i > kMaxVariants) return;
  Timer_Blink_ShVarCursor->stop();
  Sh_Cursor43->SetPenColor(colour);
  Sh_VarRect->SetPenColor(colour);
  switch (mode_) {
    case QuestionMode::Graphic:
      LoadOrReport(Img_SensVar[i - 1], graphicMark);
      break;
    case QuestionMode::Text43:
    case QuestionMode::TextWide: {
      L_Var[i - 1]->SetFontColor(colour);
      L_Var43[i - 1]->SetFontColor(colour);
      const TLabel* label = mode_ == QuestionMode::Text43 ? L_Var43[i - 1] : L_Var[i - 1];
      Mark_Var[i - 1]->ShowBeside(label, colour == RightColor(), R(16));
      break;
    }
  }
}

void TFormTicket::Timer_Blink_ShVarCursorTimer() {
  Timer_Blink_ShVarCursor->stop();
  for (TShape* frame : {Sh_Cursor43, Sh_VarRect}) {
    if (frame->isHidden()) continue;
    if (frame->Tag() == 0) {
      frame->SetPenColor(SelectedColor());
      Timer_Blink_ShVarCursor->setInterval(kBlinkStrongMs);
      frame->SetTag(1);
    } else {
      frame->SetPenColor(PaleColor());
      Timer_Blink_ShVarCursor->setInterval(kBlinkPaleMs);
      frame->SetTag(0);
    }
  }
  Timer_Blink_ShVarCursor->start();
}

void TFormTicket::Timer_AniCursorTimer() {
  ++arrowFrame_;
  if (arrowFrame_ < 1 || arrowFrame_ > kArrowFrames) arrowFrame_ = 1;
  TPicture cell;
  if (PicClip_AniCursor->GetCell(arrowFrame_ - 1, 0, cell)) ImageMouse_VarCurs->SetPicture(&cell);
}

// ---- Selection ----

void TFormTicket::SelectGraphicVariant() {
  const int i = Ticket().SelectedVariant;
  if (Sh_VarRect->isHidden()) SetApplyEnabled(true);
  ShowFrameCursor(false);
  ShowFrameCursor(true);
  if (i < 1 || i > kMaxVariants) return;
  const TImageMouse* area = Img_SensVar[i - 1];
  Sh_VarRect->move(area->x() + area->width() / 2 - Sh_VarRect->width() / 2, Sh_VarRect->y());
  const QString overlay = row_.VarText[i - 1];
  if (!overlay.isEmpty()) {
    LoadQuestionPicture(Img_Man, overlay);
    Img_Man->show();
  }
}

void TFormTicket::ShowSelection() {
  const int i = Ticket().SelectedVariant;
  switch (mode_) {
    case QuestionMode::Graphic:
      SelectGraphicVariant();
      return;
    case QuestionMode::Text43:
      if (i < 1 || i > kMaxVariants) return;  // a question without variants
      HighlightSelectedVariant();
      PlaceFrame43(i);
      ShowFrameCursor(false);
      ShowFrameCursor(true);
      SetApplyEnabled(true);
      return;
    case QuestionMode::TextWide: {
      if (i < 1 || i > kMaxVariants) return;
      HighlightSelectedVariant();
      const TLabel* l = L_Var[i - 1];
      ImageMouse_VarCurs->move(ImageMouse_VarCurs->x(), l->y() + l->height() / 2 - ImageMouse_VarCurs->height() / 2);
      if (ImageMouse_VarCurs->isHidden()) {
        ShowArrowCursor(true);
        SetApplyEnabled(true);
      }
      return;
    }
  }
}

void TFormTicket::L_Var_1Click(QObject* sender) {
  TicketState& t = Ticket();
  if (!MouseMayAct() || t.AnswerShown || mode_ == QuestionMode::Graphic) return;
  auto* label = qobject_cast<TLabel*>(sender);
  if (!label || label->Tag() < 1 || label->Tag() > t.VariantCount) return;
  t.SelectedVariant = label->Tag();
  ShowSelection();
}

void TFormTicket::Img_SensVar_1Click(QObject* sender) {
  TicketState& t = Ticket();
  if (!MouseMayAct() || t.AnswerShown) return;
  auto* area = qobject_cast<TImage*>(sender);
  if (!area) return;
  t.SelectedVariant = area->Tag();
  SelectGraphicVariant();
}

void TFormTicket::Img_QButton_1Click(QObject* sender) {
  TicketState& t = Ticket();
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
  Ticket().ContinueMode = true;
  ShowStripCell(ImageMouse_SkipCont, PNGCells_BtnContinue, 1);
  ImageMouse_SkipCont->SetTag(0);
}

void TFormTicket::ApplyAnswer() {
  TicketState& t = Ticket();
  if (!ApplyAnswerState(t)) return;
  if (t.Result.AnsweredCount() == kQuestionCount) Timer_Control_Time_Limit->stop();
  ShowAnswerResult(t.CurrentEntry().Correct != 0);
}

void TFormTicket::ShowAnswerResult(bool correct) {
  TicketState& t = Ticket();
  t.AnswerShown = true;
  // The panel turns green or red with its message where the tip was.
  Img_Tip->hide();
  LoadOrReport(Img_PanelBottom_Res, correct ? QStringLiteral("BottomGreen.BPF") : QStringLiteral("BottomRed.BPF"));
  LoadOrReport(Img_Tip, correct ? QStringLiteral("MSGCORR.BPF") : QStringLiteral("MSGNOCORR.BPF"));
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
}

void TFormTicket::ResetBottomPanel() {
  TicketState& t = Ticket();
  HideRuleNote();
  HideAnswerMarks();
  ImageMouse_SkipCont->hide();
  Img_Tip->hide();
  t.AnswerShown = false;
  Img_PanelBottom_Res->hide();
  Img_PanelBottom->show();
  t.ContinueMode = false;
  ImageMouse_SkipCont->setEnabled(true);
  ShowStripCell(ImageMouse_SkipCont, PNGCells_BtnSkip, 1);
  ImageMouse_SkipCont->SetTag(0);
  ImageMouse_SkipCont->show();
  LoadOrReport(Img_Tip, QStringLiteral("HELP.BPF"));
  ImageMouse_Apply->show();
}

void TFormTicket::NextQuestion() {
  const TicketState& t = Ticket();
  ShowQuestion(NextOpenQuestion(t.Result, t.CurrentQuestion));
}

TPNGCells* TFormTicket::StripOf(const TImageMouse* button) const {
  return button == ImageMouse_Apply ? PNGCells_BtnApply : SkipContStrip();
}

void TFormTicket::AnimateButton(TImageMouse* button, bool press) {
  if (press) button->SetTag(1);
  ShowStripCell(button, StripOf(button), 2);
  if (!WaitStillRunning(kAnimateMs)) return;
  ShowStripCell(button, StripOf(button), press ? 3 : 1);
  if (!press) button->SetTag(0);
  WaitStillRunning(kAnimateMs);
}

bool TFormTicket::ClickByKey(TImageMouse* button) {
  AnimateButton(button, true);
  if (!Ticket().Running) return false;
  AnimateButton(button, false);
  return Ticket().Running;
}

void TFormTicket::FinishTicket() {
  TicketState& t = Ticket();
  // Once only, whichever of Continue, Enter and Escape comes first.
  if (!t.Running) return;
  t.Running = false;
  ImageMouse_SkipCont->setEnabled(false);
  if (Hooks.PlayWin) Hooks.PlayWin();
  ticketEnd_ = results::How::Finished;
  ShowPage(Page::Finish);
}

void TFormTicket::SkipContClicked() {
  const TicketState& t = Ticket();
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
  TicketState& t = Ticket();
  if (HeldEnterOrEscape(key)) return;
  // A judged answer stays as it is.
  if (t.AnswerShown && (IsArrowKey(key) || IsDigitKey(key))) return;
  // An ended ticket takes no more keys.
  if (!t.Running) return;
  switch (key) {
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
    default:
      break;
  }
  if (IsDigitKey(key)) {
    const int d = key - vk::Digit1 + 1;
    if (d > t.VariantCount) return;
    t.SelectedVariant = d;
  } else {
    const int step = SelectionStep(mode_, key);
    if (step == 0) return;
    t.SelectedVariant = StepSelection(t.SelectedVariant, step, t.VariantCount);
  }
  ShowSelection();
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
  TicketState& t = Ticket();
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
  if (Hooks.PlayLose) Hooks.PlayLose();
  ticketEnd_ = results::How::Time;
  ShowPage(Page::Finish);
}

// ---- Leaving the screen ----

void TFormTicket::TabSheet_TicketHide() {
  HandOverEndedTicket();
  Ticket().SelectedVariant = 0;
  ShowArrowCursor(false);
  ShowFrameCursor(false);
  ResetClock();
  // Decode-ahead: nothing held for a ticket that is over.
  ahead_->Want({});
  // Whatever hid the page (results, Escape to the menu), this ticket takes
  // no more answers; the next PrepareTicket starts a new one.
  Ticket().Running = false;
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
  const TicketState& t = Ticket();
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
    q.verdict = !a.Answered ? results::Verdict::Unanswered : a.Correct ? results::Verdict::Right
                                                                      : results::Verdict::Wrong;
    q.chosen = a.Answered ? a.Chosen : 0;
    q.right = a.Answered ? a.Right : t.Plan(n).RightPos;
    q.clause = bank.SetRecNo(n) ? bank.FieldText(QStringLiteral("Clause")) : QString();
  }
  App().TicketEnded(record);
}
