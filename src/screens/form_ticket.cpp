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
#include "screens/next_question_pictures.h"
#include "screens/screen_util.h"
#include "shell/fpagecontrol.h"
#include "shell/kiosk.h"
#include "shell/layout.h"
#include "shell/layout_pictures.h"
#include "shell/pictures_ahead.h"
#include "sound/signals.h"

namespace {

constexpr int kArrowFrames = 14;
constexpr int kBlinkStrongMs = 1000;
constexpr int kBlinkPaleMs = 200;
constexpr int kAnimateMs = 50;

bool IsDigitKey(uint16_t key) { return key >= vk::Digit1 && key <= vk::Digit5; }
bool IsArrowKey(uint16_t key) {
  return key == vk::Left || key == vk::Up || key == vk::Right || key == vk::Down;
}

void SetTextStyle(TLabel* label) {
  label->SetFontName(QStringLiteral("ARIAL.TTF"));
  label->SetBold(true);
  label->SetFontHeight(Layout().TicketFontHeight);
  label->SetFontColor(Qt::black);
  label->SetTransparent(true);
}

// Centred vertically on the bottom panel.
int CentredOn(const QWidget* panel, const QWidget* w) { return panel->y() + panel->height() / 2 - w->height() / 2; }

}  // namespace

TicketHooks TicketHooks::Defaults() {
  TicketHooks h;
  h.Wait = [](int ms) { WaitPumping(ms); };
  h.PlayWin = [] { PlayWinSignal(); };
  h.PlayLose = [] { PlayLoseSignal(); };
  return h;
}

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

TFormTicket::~TFormTicket() = default;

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
  if (IsPlainFileName(name) && (ahead_->HandOver(image->Picture(), file) || LoadLayoutPicture(image->Picture(), file)))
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
  row_ = TicketRow{};
  // A row the bank does not have shows as an empty question rather than
  // as whatever row the query was left on.
  if (!db.SetRecNo(n)) return;
  row_.QText = db.FieldText(QStringLiteral("QText"));
  row_.Aspect_43 = db.FieldInt(QStringLiteral("Aspect_43"));
  row_.Graph = db.FieldText(QStringLiteral("Graph"));
  row_.VarGraph = db.FieldText(QStringLiteral("VarGraph"));
  row_.RightAnswer = db.FieldInt(QStringLiteral("RightAnswer"));
  row_.AutoRotation = db.FieldInt(QStringLiteral("AutoRotation"));
  for (int i = 1; i <= kMaxVariants; ++i) row_.VarText[i - 1] = db.FieldText(QStringLiteral("VarText_%1").arg(i));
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

// The numbers below count the layout's steps, one part of the screen each;
// later steps read the positions that earlier ones set.
void TFormTicket::LayoutTicket() {
  const LayoutValues& L = Layout();
  const int OX = L.LayoutOriginX, OY = L.LayoutOriginY;
  const int AW = L.LayoutWidth, AH = L.LayoutHeight;
  const int SW = L.MonitorWidth, SH = L.MonitorHeight;

  // 1
  TFPageControl::SetPageDoubleBuffered(this, true);
  // 2
  Img_Background->SetAutoSize(true);
  LoadOrReport(Img_Background, QStringLiteral("BGRND.BPF"));
  Img_Background->move(SW / 2 - Img_Background->width() / 2, SH / 2 - Img_Background->height() / 2);
  // 3
  ImgQ_43->SetAutoSize(true);
  LoadOrReport(ImgQ_43, QStringLiteral("DUMMY_43.BPF"));
  ImgQ_43->move(OX + R(5), OY + R(122));
  // 4
  ImgQ->SetAutoSize(true);
  LoadOrReport(ImgQ, QStringLiteral("DUMMY.BPF"));
  ImgQ->move(SW / 2 - ImgQ->width() / 2, ImgQ_43->y());
  // 5
  Sh_WhitePanel->SetPenColor(Qt::white);
  Sh_WhitePanel->SetBrushColor(Qt::white);
  Sh_WhitePanel->SetBounds(0, ImgQ_43->y() - R(5), SW, ImgQ_43->height() + 2 * R(5));
  // 6
  Img_Man->SetAutoSize(true);
  Img_Man->SetBounds(ImgQ->x(), ImgQ->y(), ImgQ->width(), ImgQ->height());
  Img_Man->hide();
  // 7
  Img_TaskText->SetAutoSize(true);
  LoadOrReport(Img_TaskText, QStringLiteral("TASK.BPF"));
  Img_TaskText->move(OX, OY);
  // 8
  Img_TaskRect->SetAutoSize(true);
  LoadOrReport(Img_TaskRect, QStringLiteral("TaskRect.BPF"));
  Img_TaskRect->SetAutoSize(false);
  Img_TaskRect->SetStretch(true);
  Img_TaskRect->SetBounds(0, OY, Img_TaskText->x(), Img_TaskRect->height());
  // 9
  Img_ClockBG->SetAutoSize(true);
  LoadOrReport(Img_ClockBG, QStringLiteral("CLOCKBG.BPF"));
  Img_ClockBG->move(OX + AW - R(164), OY);
  // 10
  if (LoadQuestionButtons()) {
    for (int n = 1; n <= kQuestionCount; ++n) {
      TImage* b = Img_QButton[n - 1];
      b->SetTag(n);
      b->SetAutoSize(true);
      b->move(OX + R(96) + (n - 1) * R(45), OY);
      ShowStripCell(b, PNGCells_QButton, 1, n + 1);
    }
  }
  // 11
  PicClipTimer->SetCols(13);
  PicClipTimer->SetRows(1);
  if (!LoadLayoutPicture(PicClipTimer->Picture(), QStringLiteral("DIGTM.BPF")))
    screens::ReportReadError(QStringLiteral("DIGTM.BPF"), true);
  {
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
  }
  // 12
  ResetClock();
  // 13
  SetTextStyle(LQ);
  LQ->SetWordWrap(true);
  LQ->SetAutoSize(false);
  LQ->SetBounds(OX + R(44), OY + R(58), R(610), R(55));
  // 14
  for (int i = 1; i <= kMaxVariants; ++i) {
    TLabel* l = L_Var[i - 1];
    SetTextStyle(l);
    l->SetAutoSize(true);
    l->SetTag(i);
    const int top = i == 1 ? OY + R(374) : L_Var[0]->y() + (i - 1) * R(30);
    l->move(i == 1 ? OX + R(180) : L_Var[0]->x(), top);
  }
  // 15
  for (int i = 1; i <= kMaxVariants; ++i) {
    TLabel* l = L_Var43[i - 1];
    SetTextStyle(l);
    l->SetWordWrap(true);
    l->SetAutoSize(true);
    l->SetTag(i);
    l->SetMinWidth(R(218));
    const int top = i == 1 ? Sh_WhitePanel->y() + R(40) : L_Var43[0]->y() + (i - 1) * R(30);
    l->SetBounds(OX + R(547), top, R(218), l->height());
  }
  // 16
  Sh_Cursor43->SetPenWidth(R(2));
  // 17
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
  // 18
  ImgGraphVar->SetAutoSize(true);
  ImgGraphVar->move(ImgQ->x(), OY + R(370));
  ImgGraphVar->hide();
  // 19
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
  // 20
  Sh_VarRect->SetPenWidth(R(3));
  Sh_VarRect->resize(R(110), R(124));
  Sh_VarRect->move(Sh_VarRect->x(), first->y() + first->height() / 2 - Sh_VarRect->height() / 2);
  Sh_VarRect->hide();
  // 21
  Img_PanelBottom->SetAutoSize(true);
  LoadOrReport(Img_PanelBottom, QStringLiteral("BottomTrans.BPF"));
  Img_PanelBottom->SetAutoSize(false);
  Img_PanelBottom->SetStretch(true);
  {
    const int top = Sh_WhitePanel->y() + Sh_WhitePanel->height();
    Img_PanelBottom->SetBounds(0, top, SW, OY + AH - top);
  }
  Img_PanelBottom->show();
  // 22
  Img_PanelBottom_Res->SetAutoSize(false);
  Img_PanelBottom_Res->SetStretch(true);
  Img_PanelBottom_Res->SetBounds(0, Img_PanelBottom->y(), SW, Img_PanelBottom->height());
  Img_PanelBottom_Res->hide();
  // 23
  PNGCells_BtnApply->SetRows(4);
  PNGCells_BtnApply->SetCols(1);
  screens::LoadStrip(PNGCells_BtnApply, QStringLiteral("BTNAPPLY.BPF"), screens::OnFailure::ReportAndClose);
  ImageMouse_Apply->SetAutoSize(true);
  ShowStripCell(ImageMouse_Apply, PNGCells_BtnApply, 1);
  ImageMouse_Apply->SetTag(0);
  ImageMouse_Apply->move(SW / 2 - ImageMouse_Apply->width() / 2, CentredOn(Img_PanelBottom, ImageMouse_Apply));
  // 24
  PNGCells_BtnSkip->SetRows(4);
  PNGCells_BtnSkip->SetCols(1);
  screens::LoadStrip(PNGCells_BtnSkip, QStringLiteral("BTNSKIP.BPF"), screens::OnFailure::ReportAndClose);
  ImageMouse_SkipCont->SetAutoSize(true);
  ShowStripCell(ImageMouse_SkipCont, PNGCells_BtnSkip, 1);
  ImageMouse_SkipCont->move(ImageMouse_Apply->x() + ImageMouse_Apply->width() + R(30),
                            CentredOn(Img_PanelBottom, ImageMouse_SkipCont));
  // 25
  PNGCells_BtnContinue->SetRows(4);
  PNGCells_BtnContinue->SetCols(1);
  screens::LoadStrip(PNGCells_BtnContinue, QStringLiteral("BTNCONT.BPF"), screens::OnFailure::ReportAndClose);
  // 26
  Img_Tip->SetAutoSize(true);
  LoadOrReport(Img_Tip, QStringLiteral("HELP.BPF"));
  Img_Tip->move(ImageMouse_Apply->x() - Img_Tip->width() - R(30), CentredOn(Img_PanelBottom, Img_Tip));

  laidOut_ = true;
}

bool TFormTicket::LoadQuestionButtons() {
  PNGCells_QButton->SetCols(12);
  PNGCells_QButton->SetRows(4);
  return screens::LoadStrip(PNGCells_QButton, QStringLiteral("QBD.BPF"), screens::OnFailure::ReportAndClose);
}

// ---- Starting a ticket and showing a question ----

void TFormTicket::PrepareTicket() {
  TicketState& t = Ticket();
  // 1, 3 and the scalars: everything of an earlier ticket is gone.
  ResetTicketState(t);
  // 2
  LQ->SetCaption(QString());
  // 4
  for (int i = 0; i < kMaxVariants; ++i) {
    L_Var[i]->SetCaption(QString());
    L_Var43[i]->SetCaption(QString());
  }
  // 5
  ShowArrowCursor(false);
  Timer_Blink_ShVarCursor->stop();
  Sh_Cursor43->hide();
  Sh_VarRect->hide();
  ImgGraphVar->hide();
  Img_Man->hide();
  // 6
  for (int n = 1; n <= kQuestionCount; ++n) ShowStripCell(Img_QButton[n - 1], PNGCells_QButton, 1, n + 1);
  // 7
  t.CurrentQuestion = 0;
  ShowQuestion(1);
  // 8
  t.AnswerShown = false;
  ResetBottomPanel();
  ImageMouse_Apply->setEnabled(false);
  ShowStripCell(ImageMouse_Apply, PNGCells_BtnApply, 4);
  SetSkipContEnabled(true);
  // 9
  ResetClock();
  // 10
  t.ElapsedSeconds = 0;
  t.TimeLimit = kTicketTimeLimit;
  DrawClock(FormatMinSec(t.TimeLimit));
  Timer_Control_Time_Limit->start();
  KeyReady = true;
}

void TFormTicket::ShowQuestion(int n) {
  TicketState& t = Ticket();
  // 1
  if (n == t.CurrentQuestion || n < 1 || n > kQuestionCount) return;
  // Decode-ahead: once this question has its pictures, the next one's are decoded.
  const DecodeNextQuestionAhead decodeNext(*ahead_);
  // 2
  ShowArrowCursor(false);
  ShowFrameCursor(false);
  t.SelectedVariant = 0;
  HighlightSelectedVariant();
  // 3
  Img_Man->hide();
  for (TImageMouse* a : Img_SensVar) a->Picture().Clear();
  Img_Man->Picture().Clear();
  // 4
  if (t.CurrentQuestion != 0 && !t.Result.IsAnswered(t.CurrentQuestion)) SetQButtonState(t.CurrentQuestion, false);
  t.CurrentQuestion = static_cast<uint8_t>(n);
  SetQButtonState(n, true);
  // 5
  ReadRow(n);
  // 6
  ImageMouse_Apply->setEnabled(false);
  ShowStripCell(ImageMouse_Apply, PNGCells_BtnApply, 4);
  ImageMouse_Apply->SetTag(0);
  Img_Tip->hide();
  // 7
  if (t.Result.AnsweredCount() == kQuestionCount - 1) SetSkipContEnabled(false);
  // 8
  LQ->SetCaption(row_.QText);
  QuestionPlan& plan = t.Plan(n);

  if (row_.IsGraphic()) {
    // 9.1
    ImgQ_43->hide();
    LoadQuestionPicture(ImgQ, row_.Graph);
    ImgQ->show();
    Img_Man->show();
    // 9.2
    for (int i = 0; i < kMaxVariants; ++i) {
      L_Var[i]->SetCaption(QString());
      L_Var[i]->hide();
      L_Var43[i]->SetCaption(QString());
      L_Var43[i]->hide();
    }
    // 9.3
    PrepareGraphicPlan(plan, row_.RightAnswer);
    t.VariantCount = kMaxVariants;
    // 9.4: without its picture the click areas keep their earlier state
    if (!LoadQuestionPicture(ImgGraphVar, row_.VarGraph)) return;
    // 9.5
    ImgGraphVar->move(Layout().MonitorWidth / 2 - ImgGraphVar->width() / 2, ImgGraphVar->y());
    ImgGraphVar->show();
  } else {
    // 10.1: each layout shows its own picture and only its own labels.
    const bool is43 = row_.Is43();
    TImage* picture = is43 ? ImgQ_43 : ImgQ;
    LoadQuestionPicture(picture, row_.Graph);
    ImgQ_43->setVisible(is43);
    ImgQ->setVisible(!is43);
    Img_Man->setVisible(!is43);
    ImgGraphVar->hide();
    // 10.2
    std::array<bool, kMaxVariants> present{};
    for (int k = 0; k < kMaxVariants; ++k) present[k] = !row_.VarText[k].isEmpty();
    t.VariantCount = static_cast<uint8_t>(CountVariants(present));
    // 10.3
    PrepareTextPlan(plan, present, row_.RightAnswer, row_.AutoRotation);
    // 10.4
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
    // 10.5
    for (int i = 2; i <= kMaxVariants; ++i) {
      const TLabel* above = L_Var43[i - 2];
      L_Var43[i - 1]->move(L_Var43[i - 1]->x(), above->y() + above->height() + R(20));
    }
  }
  // 11
  for (TImageMouse* a : Img_SensVar) a->setVisible(!ImgGraphVar->isHidden());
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
  // The frame of the question's mode: the 4:3 frame belongs to text
  // variants, the variant frame to graphic ones.
  TShape* frame = row_.IsGraphic() ? Sh_VarRect : (row_.Is43() ? Sh_Cursor43 : nullptr);
  if (!frame) return;
  frame->SetPenColor(SelectedColor());
  frame->show();
  frame->raise();
  frame->SetTag(1);
  Timer_Blink_ShVarCursor->setInterval(kBlinkStrongMs);
  Timer_Blink_ShVarCursor->start();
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
  if (!ImgGraphVar->isHidden()) {
    LoadOrReport(Img_SensVar[i - 1], graphicMark);
  } else {
    L_Var[i - 1]->SetFontColor(colour);
    L_Var43[i - 1]->SetFontColor(colour);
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

void TFormTicket::PlaceTextCursor() {
  const int i = Ticket().SelectedVariant;
  if (i < 1 || i > kMaxVariants) return;
  if (row_.Is43()) {
    PlaceFrame43(i);
    ShowFrameCursor(false);
    ShowFrameCursor(true);
    SetApplyEnabled(true);
  } else {
    const TLabel* l = L_Var[i - 1];
    ImageMouse_VarCurs->move(ImageMouse_VarCurs->x(), l->y() + l->height() / 2 - ImageMouse_VarCurs->height() / 2);
    if (ImageMouse_VarCurs->isHidden()) {
      ShowArrowCursor(true);
      SetApplyEnabled(true);
    }
  }
}

void TFormTicket::L_Var_1Click(QObject* sender) {
  TicketState& t = Ticket();
  if (!MouseMayAct() || t.AnswerShown || row_.IsGraphic()) return;
  auto* label = qobject_cast<TLabel*>(sender);
  if (!label || label->Tag() < 1 || label->Tag() > t.VariantCount) return;
  t.SelectedVariant = label->Tag();
  HighlightSelectedVariant();
  PlaceTextCursor();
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
  // 1
  t.AnswerShown = true;
  Img_Tip->hide();
  // 2
  LoadOrReport(Img_PanelBottom_Res, correct ? QStringLiteral("BottomGreen.BPF") : QStringLiteral("BottomRed.BPF"));
  LoadOrReport(Img_Tip, correct ? QStringLiteral("MSGCORR.BPF") : QStringLiteral("MSGNOCORR.BPF"));
  // 3
  Img_PanelBottom->hide();
  Img_PanelBottom_Res->show();
  Img_Tip->show();
  ImageMouse_Apply->hide();
  // 4
  SetQButtonResult(t.CurrentQuestion, correct);
  // 5
  SetSkipContEnabled(true);
  ShowContinueButton();
  // 6
  const AnswerEntry& e = t.CurrentEntry();
  MarkRightVariant(e.Right);
  if (e.Chosen != e.Right) MarkWrongVariant(e.Chosen);
}

void TFormTicket::ResetBottomPanel() {
  TicketState& t = Ticket();
  // 1
  ImageMouse_SkipCont->hide();
  Img_Tip->hide();
  t.AnswerShown = false;
  // 2
  Img_PanelBottom_Res->hide();
  Img_PanelBottom->show();
  // 3
  t.ContinueMode = false;
  ImageMouse_SkipCont->setEnabled(true);
  ShowStripCell(ImageMouse_SkipCont, PNGCells_BtnSkip, 1);
  ImageMouse_SkipCont->SetTag(0);
  ImageMouse_SkipCont->show();
  // 4
  LoadOrReport(Img_Tip, QStringLiteral("HELP.BPF"));
  // 5
  ImageMouse_Apply->show();
}

void TFormTicket::NextQuestion() {
  const TicketState& t = Ticket();
  ShowQuestion(NextOpenQuestion(t.Result, t.CurrentQuestion));
}

void TFormTicket::AnimateApplyPress() {
  ImageMouse_Apply->SetTag(1);
  ShowStripCell(ImageMouse_Apply, PNGCells_BtnApply, 2);
  if (!WaitStillRunning(kAnimateMs)) return;
  ShowStripCell(ImageMouse_Apply, PNGCells_BtnApply, 3);
  WaitStillRunning(kAnimateMs);
}

void TFormTicket::AnimateApplyRelease() {
  ShowStripCell(ImageMouse_Apply, PNGCells_BtnApply, 2);
  if (!WaitStillRunning(kAnimateMs)) return;
  ShowStripCell(ImageMouse_Apply, PNGCells_BtnApply, 1);
  ImageMouse_Apply->SetTag(0);
  WaitStillRunning(kAnimateMs);
}

void TFormTicket::AnimateSkipContPress() {
  ImageMouse_SkipCont->SetTag(1);
  ShowStripCell(ImageMouse_SkipCont, SkipContStrip(), 2);
  if (!WaitStillRunning(kAnimateMs)) return;
  ShowStripCell(ImageMouse_SkipCont, SkipContStrip(), 3);
  WaitStillRunning(kAnimateMs);
}

void TFormTicket::AnimateSkipContRelease() {
  ShowStripCell(ImageMouse_SkipCont, SkipContStrip(), 2);
  if (!WaitStillRunning(kAnimateMs)) return;
  ShowStripCell(ImageMouse_SkipCont, SkipContStrip(), 1);
  ImageMouse_SkipCont->SetTag(0);
  WaitStillRunning(kAnimateMs);
}

void TFormTicket::FinishTicket() {
  TicketState& t = Ticket();
  // Once only, whichever of Continue, Enter and Escape comes first.
  if (!t.Running) return;
  t.Running = false;
  ImageMouse_SkipCont->setEnabled(false);
  if (Hooks.PlayWin) Hooks.PlayWin();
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
  if (!KeyReady) return;
  KeyReady = false;
  struct Restore {
    bool& flag;
    ~Restore() { flag = true; }
  } restore{KeyReady};
  HandleKeyDown(key);
}

void TFormTicket::FormKeyUp(QObject*, uint16_t&, Qt::KeyboardModifiers) { EnterEscReleased = true; }

// The numbers below count the steps of a key press, from 2: step 1, the
// KeyReady guard, is FormKeyDown's; step 5 is the case of the key itself.
void TFormTicket::HandleKeyDown(uint16_t key) {
  TicketState& t = Ticket();
  // 2
  if (key == vk::Enter || key == vk::Escape) {
    if (!EnterEscReleased) return;
    EnterEscReleased = false;
  }
  // 3
  if (t.AnswerShown && (IsArrowKey(key) || IsDigitKey(key))) return;
  // An ended ticket takes no more keys.
  if (!t.Running) return;
  // 4
  const bool graphic = row_.IsGraphic();
  // 5
  switch (key) {
    case vk::Enter:
      if (t.AnswerShown) {
        AnimateSkipContPress();
        if (!t.Running) return;
        AnimateSkipContRelease();
        if (!t.Running) return;
        if (t.Result.AnsweredCount() == kQuestionCount) {
          FinishTicket();
        } else {
          ResetBottomPanel();
          NextQuestion();
        }
      } else if (ImageMouse_Apply->isEnabled()) {
        AnimateApplyPress();
        if (!t.Running) return;
        AnimateApplyRelease();
        if (!t.Running) return;
        ApplyAnswer();
      } else if (ImageMouse_SkipCont->isEnabled()) {
        AnimateSkipContPress();
        if (!t.Running) return;
        NextQuestion();
        AnimateSkipContRelease();
      }
      return;
    case vk::Escape:
      if (t.Result.AnsweredCount() == kQuestionCount) {
        AnimateSkipContPress();
        if (!t.Running) return;
        AnimateSkipContRelease();
        if (!t.Running) return;
        FinishTicket();
      } else {
        ShowPage(Page::Menu);
      }
      return;
    case vk::Up:
      if (graphic) return;
      t.SelectedVariant = StepSelection(t.SelectedVariant, -1, t.VariantCount);
      break;
    case vk::Down:
      if (graphic) return;
      t.SelectedVariant = StepSelection(t.SelectedVariant, +1, t.VariantCount);
      break;
    case vk::Left:
      if (graphic) t.SelectedVariant = StepSelection(t.SelectedVariant, -1, t.VariantCount);
      break;
    case vk::Right:
      if (graphic) t.SelectedVariant = StepSelection(t.SelectedVariant, +1, t.VariantCount);
      break;
    default:
      if (IsDigitKey(key)) {
        const int d = key - vk::Digit1 + 1;
        if (d > t.VariantCount) return;
        t.SelectedVariant = d;
      }
      break;
  }
  if (graphic) {
    // 6
    if (key != vk::Left && key != vk::Right && !IsDigitKey(key)) return;
    SelectGraphicVariant();
  } else {
    // 7
    if (key != vk::Up && key != vk::Down && !IsDigitKey(key)) return;
    if (t.SelectedVariant == 0) return;  // a question without variants
    HighlightSelectedVariant();
    PlaceTextCursor();
  }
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
  ShowPage(Page::Finish);
}

// ---- Leaving the screen ----

void TFormTicket::TabSheet_TicketHide() {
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
