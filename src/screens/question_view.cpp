/*
 * Builds and drives the question area of a screen: the question text, the question picture, the
 * variants and their cursors. TQuestionView makes the widgets and holds one part per question mode
 * (wide text, 4:3 text, graphic), and most calls go to the part of the mode Show last took from a
 * row. Layout runs through LayOutArea and then LayOutVariants; each question is then shown,
 * selected by key or click, and judged. Two timers, one blinking the frame and one stepping the
 * arrow animation, run while a cursor is up. Question pictures are loaded by name, taken from the
 * ahead cache when it holds them.
 */
#include "screens/question_view.h"

#include <QTimer>

#include "assets/picclip.h"
#include "controls/image.h"
#include "controls/imagemouse.h"
#include "controls/label.h"
#include "controls/shape.h"
#include "questionbank/tickets_db.h"
#include "screens/answer_mark.h"
#include "screens/rule_note.h"
#include "screens/screen_host.h"
#include "screens/screen_util.h"
#include "screens/speaker_button.h"
#include "screens/ticket_pictures.h"
#include "shell/layout.h"
#include "shell/layout_pictures.h"
#include "shell/picture_cache.h"

using questionbank::Question;
using questionbank::QuestionMode;

namespace {

// Cells across the arrow strip; StepArrow cycles through them.
constexpr int kArrowFrames = 14;
// Each blink colour is held for its own interval: the strong colour 1000 ms, the pale one 200 ms.
constexpr int kBlinkStrongMs = 1000;
constexpr int kBlinkPaleMs = 200;

// Variant numbers are 1-based; 0 stands for no variant, as in Highlight(0) or an unanswered
// choice.
bool InRange(int i) { return i >= 1 && i <= kMaxVariants; }

// The two text parts share the showing of their labels; each shows only its
// own, the other size's go empty.
class TextPart : public TQuestionPart {
 public:
  TextPart(TQuestionView& view, bool is43) : TQuestionPart(view), is43_(is43) {}

  TImage* Picture() const override { return is43_ ? v_.ImgQ_43 : v_.ImgQ; }
  // Up and Down step the selection by one; any other key gives 0.
  int SelectionStep(uint16_t key) const override { return key == vk::Up ? -1 : key == vk::Down ? +1 : 0; }
  // The label is coloured first; the answer mark goes beside the visible label only when the slot
  // is set, since slots stay null on a view whose screen made no marks.
  void Mark(int i, const QColor& colour, bool right) override {
    if (!InRange(i)) return;
    v_.ColourVariant(i, colour);
    if (TAnswerMark* mark = v_.AnswerMarks[i - 1])
      mark->ShowBeside(is43_ ? v_.L_Var43[i - 1] : v_.L_Var[i - 1], right, R(16));
  }

  void Show(const Question& row, const QuestionPlan& plan, int count) override {
    v_.LoadQuestionPicture(Picture(), row.Graph);
    v_.ImgQ_43->setVisible(is43_);
    v_.ImgQ->setVisible(!is43_);
    v_.Img_Man->setVisible(!is43_);
    v_.ImgGraphVar->hide();
    for (TImageMouse* a : v_.Img_SensVar) a->hide();
    // Each size's labels are filled while the other size's are emptied and hidden, so a switch of
    // mode leaves no old caption behind.
    const auto& shown = is43_ ? v_.L_Var43 : v_.L_Var;
    const auto& other = is43_ ? v_.L_Var : v_.L_Var43;
    for (int i = 1; i <= kMaxVariants; ++i) {
      other[i - 1]->SetCaption(QString());
      other[i - 1]->hide();
      // OrderAt maps a shown position to a stored variant: with OrderAt(2) == 4, position 2 shows
      // the fourth stored text, decorated with the number 2. A stored value below 1, or a position
      // past count, leaves the label empty and hidden.
      const int stored = plan.OrderAt(i);
      const bool exists = i <= count && stored >= 1;
      shown[i - 1]->SetCaption(exists ? DecorateVariantText(row.VarText[stored - 1], i) : QString());
      shown[i - 1]->setVisible(exists);
    }
    // A 4:3 variant may wrap to several lines; the next one starts below it.
    for (int i = 2; i <= kMaxVariants; ++i) {
      // Heights are final only once the captions above are set, so the labels are stacked top-down
      // here, each starting below the one above it; the first keeps its place from LayOut.
      const TLabel* above = v_.L_Var43[i - 2];
      v_.L_Var43[i - 1]->move(v_.L_Var43[i - 1]->x(), above->y() + above->height() + R(20));
    }
  }

 private:
  bool is43_;
};

// The variants as lines of text under the wide picture, the animated arrow
// before the chosen one.
class WideTextPart : public TextPart {
 public:
  explicit WideTextPart(TQuestionView& view) : TextPart(view, false) {}

  // The first label sits at a fixed offset from the layout origin; the others share its x and
  // stand at fixed steps below it.
  void LayOut() override {
    const LayoutValues& L = Layout();
    for (int i = 1; i <= kMaxVariants; ++i) {
      TLabel* l = v_.L_Var[i - 1];
      screens::TicketTextStyle(l);
      l->SetAutoSize(true);
      l->SetTag(i);
      const int top = i == 1 ? L.LayoutOriginY + R(374) : v_.L_Var[0]->y() + (i - 1) * R(30);
      l->move(i == 1 ? L.LayoutOriginX + R(180) : v_.L_Var[0]->x(), top);
    }
    // Views that take no answers stop here, so their arrow clip is never loaded.
    if (!v_.Answering()) return;
    TPicClip* clip = v_.PicClip_AniCursor;
    clip->SetCols(kArrowFrames);
    clip->SetRows(1);
    clip->SetMasked(false);
    screens::LoadPicture(clip->Picture(), ticket_pictures::VariantArrow, screens::OnFailure::ReportAndClose);
    TImageMouse* arrow = v_.ImageMouse_VarCurs;
    arrow->SetAutoSize(true);
    TPicture cell;
    // The arrow starts on the first cell; when GetCell fails it keeps whatever picture it had.
    if (clip->GetCell(0, 0, cell)) arrow->SetPicture(&cell);
    // The arrow's right edge stands a fixed gap left of the first label.
    arrow->move(v_.L_Var[0]->x() - arrow->width() - R(10), v_.L_Var[0]->y());
  }

  // Returns true only on the call that brings the arrow up; a later move of an arrow already shown
  // returns false.
  bool Select(int i, const Question&) override {
    if (!InRange(i)) return false;
    v_.Highlight(i);
    const TLabel* l = v_.L_Var[i - 1];
    TImageMouse* arrow = v_.ImageMouse_VarCurs;
    // Centres the arrow on the label: a label at y 400 with height 30 and an arrow of height 20
    // puts the arrow at y 405.
    arrow->move(arrow->x(), l->y() + l->height() / 2 - arrow->height() / 2);
    if (!arrow->isHidden()) return false;
    v_.ShowArrowCursor(true);
    return true;
  }
};

// The variants as text blocks beside the 4:3 picture, a frame round the
// chosen one.
class Text43Part : public TextPart {
 public:
  explicit Text43Part(TQuestionView& view) : TextPart(view, true) {}

  // Labels are fixed to the same width with word wrap, so a long variant wraps onto more lines;
  // the tops set here are replaced when Show restacks them.
  void LayOut() override {
    for (int i = 1; i <= kMaxVariants; ++i) {
      TLabel* l = v_.L_Var43[i - 1];
      screens::TicketTextStyle(l);
      l->SetWordWrap(true);
      l->SetAutoSize(true);
      l->SetTag(i);
      l->SetMinWidth(R(218));
      const int top = i == 1 ? v_.Sh_WhitePanel->y() + R(40) : v_.L_Var43[0]->y() + (i - 1) * R(30);
      l->SetBounds(Layout().LayoutOriginX + R(547), top, R(218), l->height());
    }
    v_.Sh_Cursor43->SetPenWidth(FramePen());
  }

  TShape* Frame() const override { return v_.Sh_Cursor43; }
  int FramePen() const override { return R(2); }
  // The frame reaches 8 pen widths beyond the label on each side and 4 above and below: with a pen
  // of 2, a label at (100, 200, 218, 40) gives (84, 192, 250, 56).
  QRect FrameBounds(int i) const override {
    if (!InRange(i)) return {};
    const TLabel* l = v_.L_Var43[i - 1];
    const int p = FramePen();
    return {l->x() - 8 * p, l->y() - 4 * p, l->width() + 16 * p, l->height() + 8 * p};
  }

  // Hiding and then showing the frame restarts its blink on the strong colour at the new place.
  bool Select(int i, const Question&) override {
    if (!InRange(i)) return false;  // a question without variants
    v_.Highlight(i);
    v_.Sh_Cursor43->setGeometry(FrameBounds(i));
    v_.ShowFrameCursor(false);
    v_.ShowFrameCursor(true);
    return true;
  }
};

// The variants as a row of pictures under the wide picture: five click
// areas of a mark's size across the picture's width, the frame round the
// chosen one and its way drawn over the scene.
class GraphicPart : public TQuestionPart {
 public:
  explicit GraphicPart(TQuestionView& view) : TQuestionPart(view) {}

  TImage* Picture() const override { return v_.ImgQ; }
  TShape* Frame() const override { return v_.Sh_VarRect; }
  int FramePen() const override { return R(3); }
  int SelectionStep(uint16_t key) const override { return key == vk::Left ? -1 : key == vk::Right ? +1 : 0; }

  // The five click areas are squares as wide as the mark picture and stand at fifths of the
  // question picture's width: with the picture at x 100 and 1000 wide, they start at 100, 300,
  // 500, 700 and 900.
  void LayOut() override {
    TImage* row = v_.ImgGraphVar;
    row->SetAutoSize(true);
    row->move(v_.ImgQ->x(), Layout().LayoutOriginY + R(370));
    row->hide();
    // The first area takes the mark's size from its picture, which is then
    // taken away again: a mark shows only once an answer is judged.
    TImageMouse* first = v_.Img_SensVar[0];
    first->SetStretch(false);
    first->SetAutoSize(true);
    first->show();
    // The first area loads the mark picture with auto-size on only to take its size; the others
    // copy that width.
    v_.LoadLayoutImage(first, ticket_pictures::VariantRight);
    first->SetAutoSize(false);
    first->move(v_.ImgQ->x(), row->y());
    first->SetTag(1);
    for (int i = 2; i <= kMaxVariants; ++i) {
      TImageMouse* a = v_.Img_SensVar[i - 1];
      a->SetAutoSize(false);
      a->SetBounds(v_.ImgQ->x() + (v_.ImgQ->width() / 5) * (i - 1), first->y(), first->width(), first->width());
      a->SetTag(i);
      a->Picture().Clear();
    }
    // Cleared last, after the other areas have taken their size from it.
    first->Picture().Clear();
    TShape* frame = v_.Sh_VarRect;
    frame->SetPenWidth(FramePen());
    frame->resize(R(110), R(124));
    // The frame is centred vertically on the row of areas; only its x changes per selection.
    frame->move(frame->x(), first->y() + first->height() / 2 - frame->height() / 2);
    frame->hide();
  }

  QRect FrameBounds(int i) const override {
    if (!InRange(i)) return {};
    const TImageMouse* area = v_.Img_SensVar[i - 1];
    const TImageMouse* first = v_.Img_SensVar[0];
    const int w = R(110), h = R(124);
    // Centred on area i: an area at x 300 and 80 wide has its centre at 340, and the frame starts
    // half its width to the left of that.
    return {area->x() + area->width() / 2 - w / 2, first->y() + first->height() / 2 - h / 2, w, h};
  }

  // Without the variants' picture the click areas keep their earlier state.
  void Show(const Question& row, const QuestionPlan&, int) override {
    v_.ImgQ_43->hide();
    v_.LoadQuestionPicture(v_.ImgQ, row.Graph);
    v_.ImgQ->show();
    v_.Img_Man->show();
    for (int i = 0; i < kMaxVariants; ++i) {
      for (TLabel* l : {v_.L_Var[i], v_.L_Var43[i]}) {
        l->SetCaption(QString());
        l->hide();
      }
    }
    TImage* variants = v_.ImgGraphVar;
    // If the variants picture fails to load, the row stays hidden and so do the click areas.
    if (!v_.LoadQuestionPicture(variants, row.VarGraph)) return;
    // The variants row is centred on the monitor's width, not on the question picture.
    variants->move(Layout().MonitorWidth / 2 - variants->width() / 2, variants->y());
    variants->show();
    for (TImageMouse* a : v_.Img_SensVar) a->show();
  }

  // The frame round the chosen picture, and its way over the scene.
  bool Select(int i, const Question& row) override {
    const bool first = v_.Sh_VarRect->isHidden();
    v_.ShowFrameCursor(false);
    v_.ShowFrameCursor(true);
    if (!InRange(i)) return first;
    v_.Sh_VarRect->move(FrameBounds(i).x(), v_.Sh_VarRect->y());
    // In graphic mode a variant's text holds the name of its overlay picture, drawn over the
    // scene; an empty name leaves the overlay as it was.
    const QString overlay = row.VarText[i - 1];
    if (!overlay.isEmpty()) {
      v_.LoadQuestionPicture(v_.Img_Man, overlay);
      v_.Img_Man->show();
    }
    return first;
  }

  // Graphic variants are marked by a picture in their click area; the colour is not used.
  void Mark(int i, const QColor&, bool right) override {
    if (!InRange(i)) return;
    v_.LoadLayoutImage(v_.Img_SensVar[i - 1], right ? ticket_pictures::VariantRight : ticket_pictures::VariantWrong);
  }
};

}  // namespace

// Indexed by stored variant, not by shown position: slot k is set when the stored text k is not
// empty.
std::array<bool, kMaxVariants> PresentVariants(const Question& row) {
  std::array<bool, kMaxVariants> present{};
  for (int k = 0; k < kMaxVariants; ++k) present[k] = !row.VarText[k].isEmpty();
  return present;
}

QColor TQuestionView::SelectedColor() { return QColor(29, 122, 156); }
QColor TQuestionView::PaleColor() { return QColor(177, 213, 226); }
QColor TQuestionView::RightColor() { return QColor(71, 204, 201); }
QColor TQuestionView::WrongColor() { return QColor(241, 75, 105); }

// Every object name gets the options' prefix. Widgets are made in stacking order, as a later Qt
// sibling paints over an earlier one: the white panel lies under the pictures, and the frames lie
// over the click areas.
TQuestionView::TQuestionView(QWidget* host, Options options) : options_(std::move(options)) {
  const QString& prefix = options_.Prefix;
  const bool answering = options_.Answering;
  auto image = [&](const QString& name) {
    auto* w = new TImage(host);
    w->setObjectName(prefix + name);
    return w;
  };
  auto shape = [&](const QString& name) {
    auto* w = new TShape(host);
    w->setObjectName(prefix + name);
    // A frame lies over what it marks; clicks go through to that.
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    return w;
  };
  auto frame = [&](const QString& name) {
    TShape* w = shape(name);
    w->hide();
    // A frame shown with tag 1 turns pale at the next blink; tag 0 turns it strong.
    w->SetTag(1);
    return w;
  };
  auto labels = [&](std::array<TLabel*, kMaxVariants>& row, const QString& name) {
    for (int i = 1; i <= kMaxVariants; ++i) {
      auto* l = new TLabel(host);
      l->setObjectName(prefix + name.arg(i));
      // The pointing-hand cursor is set only on views that take answers.
      if (answering) l->setCursor(Qt::PointingHandCursor);
      l->SetTag(i);
      row[i - 1] = l;
    }
  };

  LQ = new TLabel(host);
  LQ->setObjectName(prefix + QStringLiteral("LQ"));
  Sh_WhitePanel = shape(QStringLiteral("Sh_WhitePanel"));
  ImgQ_43 = image(QStringLiteral("ImgQ_43"));
  ImgQ = image(QStringLiteral("ImgQ"));
  Img_Man = image(QStringLiteral("Img_Man"));
  Img_Man->hide();
  ImgGraphVar = image(QStringLiteral("ImgGraphVar"));
  ImgGraphVar->hide();
  for (int i = 1; i <= kMaxVariants; ++i) {
    auto* a = new TImageMouse(host);
    a->setObjectName(prefix + QStringLiteral("Img_SensVar_%1").arg(i));
    if (answering) a->setCursor(Qt::PointingHandCursor);
    a->SetTag(i);
    Img_SensVar[i - 1] = a;
  }
  Sh_VarRect = frame(QStringLiteral("Sh_VarRect"));
  labels(L_Var, QStringLiteral("L_Var_%1"));
  labels(L_Var43, QStringLiteral("L_Var43_%1"));
  Sh_Cursor43 = frame(QStringLiteral("Sh_Cursor43"));
  ImageMouse_VarCurs = new TImageMouse(host);
  ImageMouse_VarCurs->setObjectName(prefix + QStringLiteral("ImageMouse_VarCurs"));
  ImageMouse_VarCurs->setCursor(Qt::ArrowCursor);
  ImageMouse_VarCurs->hide();
  PicClip_AniCursor = new TPicClip(host);
  PicClip_AniCursor->setObjectName(prefix + QStringLiteral("PicClip_AniCursor"));

  Timer_Blink_ShVarCursor = new QTimer(host);
  Timer_Blink_ShVarCursor->setObjectName(prefix + QStringLiteral("Timer_Blink_ShVarCursor"));
  Timer_Blink_ShVarCursor->setInterval(800);
  // The host is the context of both connections, so they end when the host is destroyed.
  QObject::connect(Timer_Blink_ShVarCursor, &QTimer::timeout, host, [this] { BlinkFrame(); });
  Timer_AniCursor = new QTimer(host);
  Timer_AniCursor->setObjectName(prefix + QStringLiteral("Timer_AniCursor"));
  // With 60 ms a step and 14 cells, one turn of the arrow takes about 840 ms.
  Timer_AniCursor->setInterval(60);
  QObject::connect(Timer_AniCursor, &QTimer::timeout, host, [this] { StepArrow(); });

  Speaker = new TSpeakerButton(host);
  Speaker->setObjectName(prefix + QStringLiteral("Speaker"));

  // parts_ is indexed by the QuestionMode value, one part per mode.
  parts_[static_cast<int>(QuestionMode::TextWide)] = std::make_unique<WideTextPart>(*this);
  parts_[static_cast<int>(QuestionMode::Text43)] = std::make_unique<Text43Part>(*this);
  parts_[static_cast<int>(QuestionMode::Graphic)] = std::make_unique<GraphicPart>(*this);
}

TQuestionView::~TQuestionView() = default;

TQuestionPart& TQuestionView::Part(QuestionMode mode) const { return *parts_[static_cast<int>(mode)]; }

void TQuestionView::LayOutArea() {
  const LayoutValues& L = Layout();
  const int OX = L.LayoutOriginX, OY = L.LayoutOriginY, SW = L.MonitorWidth;

  // The 4:3 picture is laid out first: the wide picture takes its y from it, and the white panel
  // takes its y and height.
  ImgQ_43->SetAutoSize(true);
  LoadLayoutImage(ImgQ_43, ticket_pictures::Question43);
  ImgQ_43->move(OX + R(5), OY + R(122));

  ImgQ->SetAutoSize(true);
  LoadLayoutImage(ImgQ, ticket_pictures::QuestionWide);
  ImgQ->move(SW / 2 - ImgQ->width() / 2, ImgQ_43->y());

  Sh_WhitePanel->SetPenColor(Qt::white);
  Sh_WhitePanel->SetBrushColor(Qt::white);
  // The panel spans the whole monitor width and reaches a fixed margin above and below the 4:3
  // picture.
  Sh_WhitePanel->SetBounds(0, ImgQ_43->y() - R(5), SW, ImgQ_43->height() + 2 * R(5));

  Img_Man->SetAutoSize(true);
  // The overlay takes the wide picture's bounds, so a variant's overlay lies exactly over the
  // scene.
  Img_Man->SetBounds(ImgQ->x(), ImgQ->y(), ImgQ->width(), ImgQ->height());
  Img_Man->hide();

  screens::TicketTextStyle(LQ);
  LQ->SetWordWrap(true);
  LQ->SetAutoSize(false);
  LQ->SetBounds(OX + R(44), OY + R(58), R(610), R(55));
  // In the free space right of the question's area, centred on it.
  const int side = R(40);
  // Centred on the text area's height: a top of 100, a height of 55 and a side of 40 give a y of
  // 100 + 7 = 107, by integer division.
  Speaker->setGeometry(LQ->x() + LQ->width() + R(12), LQ->y() + (LQ->height() - side) / 2, side, side);
}

void TQuestionView::ShowSpeaker(bool show) {
  Speaker->setVisible(show);
  if (show) Speaker->raise();
}

void TQuestionView::LayOutVariants() {
  // All parts are laid out, not only the current one, because the mode can change with each
  // question without a new layout.
  for (const auto& part : parts_) part->LayOut();
}

// Empties captions and stops the cursors; the picture contents are left as they are.
void TQuestionView::Clear() {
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

void TQuestionView::Show(const Question& row, const QuestionPlan& plan, int count) {
  // The mode is set first, so that the part Show hands over to is the row's.
  mode_ = row.Mode();
  LQ->SetCaption(row.QText);
  Current().Show(row, plan, count);
}

void TQuestionView::DropSelection() {
  ShowArrowCursor(false);
  ShowFrameCursor(false);
  Highlight(0);
  Img_Man->hide();
  // Clearing the click areas' pictures takes away any marks from an earlier judgement.
  for (TImageMouse* a : Img_SensVar) a->Picture().Clear();
  Img_Man->Picture().Clear();
}

void TQuestionView::Highlight(int selected) {
  // Any value outside 1..kMaxVariants, 0 among them, paints every variant black.
  for (int i = 1; i <= kMaxVariants; ++i) ColourVariant(i, i == selected ? SelectedColor() : QColor(Qt::black));
}

void TQuestionView::ColourVariant(int i, const QColor& colour) {
  if (i < 1 || i > kMaxVariants) return;
  L_Var[i - 1]->SetFontColor(colour);
  L_Var43[i - 1]->SetFontColor(colour);
}

// Earlier marks and overlays go first. The right variant is always marked, and the chosen one is
// marked wrong only when it differs: with chosen 0 (unanswered) or chosen == right, only the right
// one shows.
void TQuestionView::ShowJudged(const Question& row, int chosen, int right) {
  Highlight(0);
  for (TAnswerMark* mark : AnswerMarks)
    if (mark) mark->hide();
  Img_Man->hide();
  for (TImageMouse* a : Img_SensVar) a->hide();
  const bool pictures = mode_ == QuestionMode::Graphic;
  // The right variant's way over the scene.
  if (pictures && InRange(right) && !row.VarText[right - 1].isEmpty() &&
      LoadQuestionPicture(Img_Man, row.VarText[right - 1]))
    Img_Man->show();
  // When the variants row never showed, its picture failed to load, so no marks are placed.
  if (pictures && ImgGraphVar->isHidden()) return;
  auto mark = [&](int i, bool isRight) {
    if (!InRange(i)) return;
    Current().Mark(i, isRight ? RightColor() : WrongColor(), isRight);
    if (!pictures) return;
    Img_SensVar[i - 1]->raise();
    Img_SensVar[i - 1]->show();
  };
  mark(right, true);
  if (chosen != 0 && chosen != right) mark(chosen, false);
}

void TQuestionView::PlaceRuleNote(TRuleNote* note, const Question& row, int chosen, int right) const {
  // The texts must be set before HasText can be asked; a row with neither clause nor explanation
  // hides the note and leaves the marks as the only feedback.
  note->SetTexts(row.Clause, row.Explain);
  if (!note->HasText()) {
    note->hide();
    return;
  }
  note->SetAnswers(TRuleNote::YourAnswerText(row, chosen, right), TRuleNote::RightAnswerText(row, right));
  // The note goes over the picture of the current mode's part, so its place follows that mode's
  // picture.
  note->PlaceOver(row, Current().Picture()->geometry(), R(6));
  note->raise();
  note->show();
}

void TQuestionView::ShowFrameCursor(bool show) {
  if (!show) {
    // Hiding a frame that is not up changes nothing, so both go.
    Timer_Blink_ShVarCursor->stop();
    Sh_Cursor43->hide();
    Sh_VarRect->hide();
    return;
  }
  TShape* frame = Current().Frame();
  // Parts that give no frame stop here.
  if (!frame) return;
  frame->SetPenColor(SelectedColor());
  frame->show();
  frame->raise();
  // Tag 1 keeps the strong colour for the first interval; the next tick turns the frame pale.
  frame->SetTag(1);
  Timer_Blink_ShVarCursor->setInterval(kBlinkStrongMs);
  Timer_Blink_ShVarCursor->start();
}

// Each visible frame flips between strong and pale. The timer's next interval follows the colour
// just set: strong for 1000 ms, then pale for 200 ms, then strong again.
void TQuestionView::BlinkFrame() {
  Timer_Blink_ShVarCursor->stop();
  for (TShape* frame : {Sh_Cursor43, Sh_VarRect}) {
    if (frame->isHidden()) continue;
    const bool strong = frame->Tag() == 0;
    frame->SetPenColor(strong ? SelectedColor() : PaleColor());
    Timer_Blink_ShVarCursor->setInterval(strong ? kBlinkStrongMs : kBlinkPaleMs);
    frame->SetTag(strong ? 1 : 0);
  }
  Timer_Blink_ShVarCursor->start();
}

void TQuestionView::ShowArrowCursor(bool show) {
  // A call asking for the state the arrow is already in does nothing, so repeated calls do not
  // restart the animation; a change resets it to the first cell.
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

void TQuestionView::StepArrow() {
  ++arrowFrame_;
  // After a reset to 0 the first tick gives 1, which shows cell 0 again; after 14 the count wraps
  // to 1.
  if (arrowFrame_ < 1 || arrowFrame_ > kArrowFrames) arrowFrame_ = 1;
  TPicture cell;
  if (PicClip_AniCursor->GetCell(arrowFrame_ - 1, 0, cell)) ImageMouse_VarCurs->SetPicture(&cell);
}

bool TQuestionView::LoadQuestionPicture(TImage* image, const QString& name) const {
  const QString file = name + QStringLiteral(".BPF");
  // A name that is not a picture name empties the image and reports the file rather than loading
  // anything.
  if (!questionbank::IsPictureName(name)) {
    image->Picture().Clear();
    screens::ReportReadError(file);
    return false;
  }
  // The next question's pictures may have been decoded while this one was read.
  if (options_.Ahead && options_.Ahead->HandOver(image->Picture(), {file})) return true;
  const PictureLoad load = LoadLayoutPicture(image->Picture(), file);
  if (load) return true;
  // Another question's picture must not stand in for the missing one.
  image->Picture().Clear();
  screens::ReportReadError(file, load);
  return false;
}
