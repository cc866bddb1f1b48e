/*
 * TTicketReview is a whole-monitor overlay that replays a finished ticket one question at a time.
 * The constructor builds its controls and takes the question area from a TQuestionView.
 * LayOutReview places them from the Layout values on the first Open after MarkStale. ShowQuestion
 * fills them from the stored answer, the question bank row and the ticket's variant order. Clicks
 * are handed on as keys through HandKeyToMain rather than acted on here. SetTicket must come
 * before Open; ticket_ is only pointed at, so the ticket must outlive the review.
 */
#include "screens/ticket_review.h"

#include "assets/pngcells.h"
#include "controls/image.h"
#include "controls/imagemouse.h"
#include "controls/label.h"
#include "controls/shape.h"
#include "controls/stripcell.h"
#include "questionbank/tickets_db.h"
#include "screens/answer_mark.h"
#include "screens/form_ticket.h"
#include "screens/question_view.h"
#include "screens/read_aloud.h"
#include "screens/rule_note.h"
#include "screens/screen_hooks.h"
#include "screens/screen_host.h"
#include "screens/screen_util.h"
#include "screens/speaker_button.h"
#include "screens/ticket_pictures.h"
#include "shell/layout.h"
#include "shell/layout_pictures.h"

using questionbank::QuestionMode;
using screens::CentredOn;
using screens::NewImage;
using screens::NewStrip;
using screens::TicketTextStyle;
namespace pics = ticket_pictures;

namespace {

constexpr int kPressMs = 50;

// A picture drawn to its control's size whatever its own (the bands).
void Stretched(TImage* image, const screens::Picture& picture, const QRect& bounds) {
  image->SetAutoSize(true);
  screens::LoadImage(image, picture);
  image->SetAutoSize(false);
  image->SetStretch(true);
  image->setGeometry(bounds);
}

}  // namespace

TTicketReview::TTicketReview(QWidget* page, const ScreenHooks* hooks) : QWidget(page), hooks_(hooks) {
  setObjectName(QStringLiteral("TicketReview"));
  auto name = [](const QString& n) { return QStringLiteral("Review_") + n; };

  // Created bottom to top, as on the ticket screen.
  Img_Background = NewImage(this, name(QStringLiteral("Background")), false);
  Img_BandLeft = NewImage(this, name(QStringLiteral("BandLeft")), false);
  Img_Task = NewImage(this, name(QStringLiteral("Task")), false);
  Img_BandRight = NewImage(this, name(QStringLiteral("BandRight")), false);
  for (int n = 1; n <= kQuestionCount; ++n) {
    TImage* b = NewImage(this, name(QStringLiteral("QButton_%1").arg(n)), false);
    b->setCursor(Qt::PointingHandCursor);
    b->SetTag(n);
    Img_QButton[n - 1] = b;
    // Each button's tag is its question number. A click is handed on as that question's digit key
    // (question 10 as '0'), which QuestionOfDigit turns back into the number.
    connect(b, &TImage::Click, this, [this](TImage* s) { screens::HandKeyToMain(this, DigitOfQuestion(s->Tag())); });
  }
  L_Title = new TLabel(this);
  L_Title->setObjectName(name(QStringLiteral("Title")));
  // The cast holds because NewImage with clickable true constructs a TImageMouse.
  ImageMouse_Close = static_cast<TImageMouse*>(NewImage(this, name(QStringLiteral("Close")), true));
  view_ = std::make_unique<TQuestionView>(
      this, TQuestionView::Options{.Prefix = name(QString()), .LoadLayout = [](TImage* i, const screens::Picture& p) {
                                     return screens::LoadImage(i, p);
                                   }});
  const TQuestionView& v = *view_;
  // A click is the repeat key, handed on as the review's other clicks are.
  connect(v.Speaker, &TSpeakerButton::Clicked, this, [this] { screens::HandKeyToMain(this, vk::F5); });
  // The question area's controls are the view's own; they are copied here as plain pointers so the
  // review exposes them under the ticket screen's names, while the view still lays them out.
  LQ = v.LQ;
  Sh_WhitePanel = v.Sh_WhitePanel;
  ImgQ_43 = v.ImgQ_43;
  ImgQ = v.ImgQ;
  Img_Man = v.Img_Man;
  ImgGraphVar = v.ImgGraphVar;
  Img_Mark = v.Img_SensVar;
  L_Var = v.L_Var;
  L_Var43 = v.L_Var43;
  Sh_Frame = new TShape(this);
  Sh_Frame->setObjectName(name(QStringLiteral("Frame")));
  // The frame lets clicks through to the variant beneath it.
  Sh_Frame->setAttribute(Qt::WA_TransparentForMouseEvents);
  Sh_Frame->hide();
  Img_PanelBottom = NewImage(this, name(QStringLiteral("PanelBottom")), false);
  Img_Tip = NewImage(this, name(QStringLiteral("Tip")), false);
  ImageMouse_Continue = static_cast<TImageMouse*>(NewImage(this, name(QStringLiteral("Continue")), true));
  for (int i = 1; i <= kMaxVariants; ++i) {
    Mark_Var[i - 1] = new TAnswerMark(this);
    Mark_Var[i - 1]->setObjectName(name(QStringLiteral("Mark_Var_%1").arg(i)));
  }
  // The marks are created after the view's controls, so they lie above the variants.
  view_->AnswerMarks = Mark_Var;
  RuleNote = new TRuleNote(this);
  RuleNote->setObjectName(name(QStringLiteral("RuleNote")));

  PNGCells_QButton = NewStrip(this, name(QStringLiteral("PNGCells_QButton")), 4);
  // NewStrip sets one column; this strip is then reset to 12 columns of 4 rows. ShowStripCell(…,
  // row, n + 1) picks column n + 1, so question 1 uses column 2 and question 10 column 11.
  PNGCells_QButton->SetCols(12);
  PNGCells_Close = NewStrip(this, name(QStringLiteral("PNGCells_Close")), 3);
  PNGCells_Continue = NewStrip(this, name(QStringLiteral("PNGCells_Continue")), 4);
  PNGCells_Results = NewStrip(this, name(QStringLiteral("PNGCells_Results")), 4);

  WireStripButton(
      this, ImageMouse_Close, [this] { return PNGCells_Close; }, {},
      [this] { screens::HandKeyToMain(this, vk::Escape); });
  WireStripButton(
      this, ImageMouse_Continue, [this] { return ContinueStrip(); }, {},
      [this] {
        // byMouse_ is true only while the Enter is being handed on. If the key is handled within
        // that call, PressContinue skips its key animation because the click has already shown the
        // press.
        byMouse_ = true;
        screens::HandKeyToMain(this, vk::Enter);
        byMouse_ = false;
      });
  // Hidden until Open; Close hides it again.
  hide();
}

TTicketReview::~TTicketReview() = default;

bool TTicketReview::ToReview(const TicketResult& r, int n) {
  // Nothing to learn from: every question is there to look through.
  if (r.RightCount >= kQuestionCount) return true;
  return r.Answer(n).Correct == 0;
}

int TTicketReview::FirstToReview(const TicketResult& r) {
  for (int n = 1; n <= kQuestionCount; ++n)
    if (ToReview(r, n)) return n;
  // Falls back to question 1 when none qualifies.
  return 1;
}

int TTicketReview::NextToReview(const TicketResult& r, int n) {
  for (int m = n + 1; m <= kQuestionCount; ++m)
    if (ToReview(r, m)) return m;
  // 0 ends the walk: Continue closes the review, and ContinueStrip shows the Results button.
  return 0;
}

int TTicketReview::QuestionOfDigit(uint16_t key) {
  // '0' follows '9' on the keyboard row, so it picks question 10.
  if (key == '0') return 10;
  if (key >= '1' && key <= '9') return key - '0';
  return 0;
}

// The inverse of QuestionOfDigit for 1..10: 3 gives '3', 10 gives '0'.
uint16_t TTicketReview::DigitOfQuestion(int n) { return n == 10 ? '0' : static_cast<uint16_t>('0' + n); }

// The ticket screen's places, so that a question looks as it did there.
void TTicketReview::LayOutReview() {
  const LayoutValues& L = Layout();
  const int OX = L.LayoutOriginX, OY = L.LayoutOriginY, AW = L.LayoutWidth, AH = L.LayoutHeight;
  const int SW = L.MonitorWidth, SH = L.MonitorHeight;
  // The review covers the whole monitor, not only the layout area, so nothing of the results
  // screen shows around it.
  setGeometry(0, 0, SW, SH);

  screens::LoadImage(Img_Background, pics::Background);
  // The image is loaded before it is moved, because its auto-sized width and height are read here
  // to centre it.
  Img_Background->move(SW / 2 - Img_Background->width() / 2, SH / 2 - Img_Background->height() / 2);

  // The banner: its band runs on to both edges of the screen.
  screens::LoadImage(Img_Task, pics::Banner);
  Img_Task->move(OX, OY);
  const int bandRight = OX + Img_Task->width();
  // Example: OX 160, banner width 960, SW 1280 gives a left band over 0..160 and a right band from
  // 1120, 160 wide.
  Stretched(Img_BandLeft, pics::BannerBand, QRect(0, OY, OX, Img_Task->height()));
  Stretched(Img_BandRight, pics::BannerBand, QRect(bandRight, OY, SW - bandRight, Img_Task->height()));
  screens::LoadStrip(PNGCells_QButton, pics::QuestionButtons);
  for (int n = 1; n <= kQuestionCount; ++n) {
    Img_QButton[n - 1]->move(OX + R(96) + (n - 1) * R(45), OY);
    // Row 1 is the plain state; ShowButtons sets each button's real row when a question is shown.
    ShowStripCell(Img_QButton[n - 1], PNGCells_QButton, 1, n + 1);
  }
  // The cross with its word: the review closes to the results.
  screens::LoadStrip(PNGCells_Close, pics::ReviewClose);
  ShowStripCell(ImageMouse_Close, PNGCells_Close, 1);
  // Right-aligned inside the layout area and centred on the banner's height.
  ImageMouse_Close->move(OX + AW - ImageMouse_Close->width() - R(8),
                         OY + Img_Task->height() / 2 - ImageMouse_Close->height() / 2);

  TicketTextStyle(L_Title);
  // The ticket text style, recoloured white for the band. Auto-size is turned on before the
  // caption is set, so the width read by move below is the caption's.
  L_Title->SetFontColor(Qt::white);
  L_Title->SetAutoSize(true);
  L_Title->SetCaption(QStringLiteral("Разбор билета"));
  L_Title->move(ImageMouse_Close->x() - R(12) - L_Title->width(), OY + Img_Task->height() / 2 - L_Title->height() / 2);

  // The view places the question area first; the bottom band below depends on where Sh_WhitePanel
  // ends up.
  view_->LayOutArea();
  view_->LayOutVariants();

  const int bottom = Sh_WhitePanel->y() + Sh_WhitePanel->height();
  // The band fills from the white panel's bottom to the bottom of the layout area, across the
  // whole monitor width.
  Stretched(Img_PanelBottom, pics::BottomPlain, QRect(0, bottom, SW, OY + AH - bottom));
  // Continue where the ticket has Skip and Continue, right of the middle.
  screens::LoadStrip(PNGCells_Continue, pics::ContinueButton);
  screens::LoadStrip(PNGCells_Results, pics::ResultsButton);
  ShowStripCell(ImageMouse_Continue, PNGCells_Continue, 1);
  // middle is where a button of Continue's width would be centred. Continue sits one width plus a
  // gap right of it, and the tip sits the same gap left of it.
  const int middle = SW / 2 - ImageMouse_Continue->width() / 2;
  ImageMouse_Continue->move(middle + ImageMouse_Continue->width() + R(30),
                            CentredOn(Img_PanelBottom, ImageMouse_Continue));
  // The wrong-answer message is loaded here to size and place Img_Tip. ShowBottom reloads the
  // message for each question without moving it.
  screens::LoadImage(Img_Tip, pics::MessageWrong);
  Img_Tip->move(middle - R(30) - Img_Tip->width(), CentredOn(Img_PanelBottom, Img_Tip));

  RuleNote->SetFontHeight(L.TicketFontHeight);
}

void TTicketReview::Open(int n) {
  // An n outside 1..kQuestionCount, or no ticket set, leaves the review unchanged.
  if (n < 1 || n > kQuestionCount || !ticket_) return;
  // stale_ starts true, so the first Open always lays the review out.
  if (stale_) {
    stale_ = false;
    LayOutReview();
  }
  ShowQuestion(n);
  // Raised above its siblings on the page before it is shown.
  raise();
  show();
}

void TTicketReview::Close() {
  // Reading aloud is stopped only when the review was showing, so closing it while hidden leaves
  // other speech alone.
  if (!isHidden()) readaloud::Stop();
  hide();
}

void TTicketReview::ShowQuestion(int n) {
  // Set first, because ShowButtons and ContinueStrip read current_.
  current_ = n;
  const AnswerEntry& e = ticket_->Result.Answer(n);
  TDataModule_DB& db = DataModule_DB();
  // If the bank cannot move to record n, an empty default Question is shown rather than failing.
  const questionbank::Question row = db.SetRecNo(n) ? questionbank::ReadQuestion(db) : questionbank::Question{};

  ShowButtons();
  // A picture the question lacks leaves its place empty.
  Img_Man->hide();
  ImgGraphVar->hide();
  const bool answered = e.Answered != 0;
  const int chosen = answered ? e.Chosen : 0;
  // For an answered question these are the learner's choice and the stored right position. For an
  // unanswered one nothing is chosen, and the bank's right answer is used until a text question's
  // plan replaces it with its position.
  int right = answered ? e.Right : row.RightAnswer;
  // The order the ticket showed; a question the ticket never reached
  // shows its variants as stored.
  QuestionPlan plan = ticket_->Plan(n);
  const auto present = PresentVariants(row);
  if (row.Mode() != QuestionMode::Graphic) {
    // An unprepared plan is built from the variants the row has, with the bank's right answer.
    if (plan.Prepared == 0) PrepareTextPlan(plan, present, row.RightAnswer, 0);
    if (!answered) right = plan.RightPos;
  }
  view_->Show(row, plan, CountVariants(present));
  view_->ShowJudged(row, chosen, right);
  // chosen is 0 for an unanswered question, so ShowFrame hides the frame whatever right is.
  ShowFrame(chosen, e.Answered != 0 ? e.Right : 0);
  ShowBottom(e);
  view_->PlaceRuleNote(RuleNote, row, chosen, right);
  view_->ShowSpeaker(readaloud::Offered());
  // Kept so that F5 and the speaker repeat exactly this text.
  spoken_ = readaloud::QuestionText(row, plan, CountVariants(present));
  readaloud::Say(spoken_);
}

void TTicketReview::ShowFrame(int chosen, int right) {
  Sh_Frame->hide();
  // There is no frame without a chosen variant in 1..kMaxVariants, nor where the current part
  // gives empty bounds.
  if (chosen < 1 || chosen > kMaxVariants) return;
  const TQuestionPart& part = view_->Current();
  const QRect bounds = part.FrameBounds(chosen);
  if (bounds.isEmpty()) return;
  Sh_Frame->SetPenColor(chosen == right ? TQuestionView::RightColor() : TQuestionView::WrongColor());
  Sh_Frame->SetPenWidth(part.FramePen());
  Sh_Frame->setGeometry(bounds);
  Sh_Frame->show();
}

// Each question's button as the ticket left it; the one on screen as current.
void TTicketReview::ShowButtons() {
  const TicketResult& r = ticket_->Result;
  for (int n = 1; n <= kQuestionCount; ++n) {
    const AnswerEntry& e = r.Answer(n);
    // Row 2 marks the current question, 1 an unanswered one, 3 a correct one and 4 a wrong one.
    // Example: question 4 on screen takes row 2 whatever its outcome.
    const int row = n == current_ ? 2 : e.Answered == 0 ? 1 : e.Correct != 0 ? 3 : 4;
    ShowStripCell(Img_QButton[n - 1], PNGCells_QButton, row, n + 1);
  }
}

// Green or red with its message as after the answer; neutral, saying so,
// for a question left without one.
void TTicketReview::ShowBottom(const AnswerEntry& e) {
  const bool answered = e.Answered != 0, right = e.Correct != 0;
  // Each of the three outcomes picks both the band and the message. Img_Tip is not moved, so each
  // message sits where LayOutReview placed the first one.
  screens::LoadImage(Img_PanelBottom, !answered ? pics::BottomPlain : right ? pics::BottomRight : pics::BottomWrong);
  screens::LoadImage(Img_Tip, !answered ? pics::MessageUnanswered : right ? pics::MessageRight : pics::MessageWrong);
  // Refreshed because ContinueStrip may switch between the Continue and Results strips from one
  // question to the next.
  ShowStripCell(ImageMouse_Continue, ContinueStrip(), 1);
}

TPNGCells* TTicketReview::ContinueStrip() const {
  // current_ >= 1 covers the state before any question has been shown; with no ticket the Continue
  // strip is used.
  return current_ >= 1 && ticket_ && NextToReview(ticket_->Result, current_) == 0 ? PNGCells_Results
                                                                                  : PNGCells_Continue;
}

void TTicketReview::PressContinue() {
  // A click has shown its own press.
  if (byMouse_) return;
  // Without hooks or a Wait hook, the press cells follow each other with no pause.
  auto wait = [this](int ms) {
    if (hooks_ && hooks_->Wait) hooks_->Wait(ms);
  };
  // Cell 2, then cell 3, each held for kPressMs, then back to cell 1: 100 ms in all when Wait
  // waits as asked.
  ShowStripCell(ImageMouse_Continue, ContinueStrip(), 2);
  wait(kPressMs);
  ShowStripCell(ImageMouse_Continue, ContinueStrip(), 3);
  wait(kPressMs);
  ShowStripCell(ImageMouse_Continue, ContinueStrip(), 1);
}

void TTicketReview::Continue() {
  // Relies on ticket_ being set, which Open checks before anything is shown. After the last
  // question to review, Close returns to the results.
  const int next = NextToReview(ticket_->Result, current_);
  if (next == 0) {
    Close();
  } else {
    ShowQuestion(next);
  }
}

void TTicketReview::KeyDown(uint16_t key) {
  if (key == vk::Escape) {
    Close();
    return;
  }
  if (key == vk::F5) {
    // Repeats the stored text; nothing is read again from the bank.
    readaloud::Say(spoken_);
    return;
  }
  if (key == vk::Enter || key == vk::Space) {
    // The press is drawn before moving on, so it shows on the question being left.
    PressContinue();
    Continue();
    return;
  }
  if (const int n = QuestionOfDigit(key)) {
    ShowQuestion(n);
    return;
  }
  // Example: Left on question 1 goes to 10, and Right on question 10 goes to 1. Keys not handled
  // above do nothing.
  if (key == vk::Left || key == vk::Up) ShowQuestion(current_ <= 1 ? kQuestionCount : current_ - 1);
  if (key == vk::Right || key == vk::Down) ShowQuestion(current_ >= kQuestionCount ? 1 : current_ + 1);
}
