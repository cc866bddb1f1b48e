#pragma once
// The question as the ticket screen shows it and as the review shows it
// again once judged: the question's text, its picture on the white band and
// its variants. Both screens take their question from here, so that the
// places, the picture loading and the marks of a judged answer are written
// once and cannot drift apart.
//
// Each way of putting variants on the screen is one part (TQuestionPart):
// wide text under the wide picture, 4:3 text beside the 4:3 picture, a row
// of pictures under the wide picture. A part lays out its own controls,
// shows a question's variants, marks the chosen one and a judged one, and
// knows which arrow keys walk along its variants.
//
// The controls are children of the host screen, made where the view is
// made, so that they lie between what the host made before and after; they
// keep the ticket screen's names behind the host's prefix.
#include <QColor>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "questionbank/question.h"
#include "screens/layout_picture.h"
#include "ticket/ticket_state.h"

class QTimer;
class QWidget;
class TImage;
class TImageMouse;
class TLabel;
class TPicClip;
class TShape;
class TRuleNote;
class TAnswerMark;
class TSpeakerButton;
class PictureCache;
class TQuestionView;

class TQuestionPart {
 public:
  explicit TQuestionPart(TQuestionView& view) : v_(view) {}
  virtual ~TQuestionPart() = default;
  TQuestionPart(const TQuestionPart&) = delete;
  TQuestionPart& operator=(const TQuestionPart&) = delete;

  // Places the part's controls at the current layout; the question area
  // (LayOutArea) is already in place.
  virtual void LayOut() = 0;
  // The question's picture and its variants in the plan's order, count of
  // them, numbered as shown; every other part's controls hidden.
  virtual void Show(const questionbank::Question& row, const QuestionPlan& plan, int count) = 0;
  // The picture the question shows in this part (the rule note lies on it).
  virtual TImage* Picture() const = 0;
  // The arrow keys along the part's variants move the choice by -1 or +1;
  // the others by 0.
  virtual int SelectionStep(uint16_t key) const = 0;
  // The learner's choice at position i shown (frame, arrow or overlay).
  // True when Apply may now be offered.
  virtual bool Select(int i, const questionbank::Question& row) = 0;
  // The frame that marks a choice; none for a part that has the arrow.
  virtual TShape* Frame() const { return nullptr; }
  // Where a frame round position i stands, and its pen; empty without one.
  virtual QRect FrameBounds(int /*i*/) const { return {}; }
  virtual int FramePen() const { return 0; }
  // Position i judged: its text in colour, or its mark picture (right or
  // wrong) on it.
  virtual void Mark(int i, const QColor& colour, bool right) = 0;

 protected:
  TQuestionView& v_;
};

class TQuestionView {
 public:
  // Reads a picture of the layout into an image; false on failure, which it
  // has reported as its host reports a missing picture.
  using LoadImageFn = std::function<bool(TImage*, const screens::Picture&)>;

  struct Options {
    QString Prefix;          // in front of every control's name
    bool Answering = false;  // the learner chooses here: clickable variants, the cursors
    LoadImageFn LoadLayout;  // the layout's own pictures and the marks
    // Question pictures decoded ahead, taken from here before reading them.
    PictureCache* Ahead = nullptr;
  };
  TQuestionView(QWidget* host, Options options);
  ~TQuestionView();
  TQuestionView(const TQuestionView&) = delete;
  TQuestionView& operator=(const TQuestionView&) = delete;

  // The text, both pictures on their white band and the overlay over the
  // wide one.
  void LayOutArea();
  // Each part's variants, after LayOutArea.
  void LayOutVariants();

  TQuestionPart& Part(questionbank::QuestionMode mode) const;
  // The part of the question shown last.
  TQuestionPart& Current() const { return Part(mode_); }
  questionbank::QuestionMode Mode() const { return mode_; }

  // No text, no variant texts, no cursor, frame, variants' row or overlay.
  void Clear();
  // The question's text and its part's picture and variants.
  void Show(const questionbank::Question& row, const QuestionPlan& plan, int count);
  // No choice shown: cursors off, texts plain, no overlay or mark.
  void DropSelection();
  // The variant texts at position selected in the selected colour, the
  // others black (0: all black).
  void Highlight(int selected);
  // Both sizes of variant i in colour (the text parts' judged marks).
  void ColourVariant(int i, const QColor& colour);
  // The question as judged, without cursors: the right position marked
  // right, the chosen one (0: none) marked wrong when it is not the right
  // one; for picture variants only those two marks and the right way over
  // the scene.
  void ShowJudged(const questionbank::Question& row, int chosen, int right);
  // The rule behind the question with the answers in words (chosen and
  // right as shown; chosen 0: not answered) over its picture; hidden when
  // the bank has no rule for it.
  void PlaceRuleNote(TRuleNote* note, const questionbank::Question& row, int chosen, int right) const;

  // The speaker button shown or hidden; nothing else moves for it.
  void ShowSpeaker(bool show);

  // The frame of the current part: blinking between the selected and the
  // pale colour while shown.
  void ShowFrameCursor(bool show);
  void BlinkFrame();
  // The arrow before the chosen wide text variant, animated while shown.
  void ShowArrowCursor(bool show);
  void StepArrow();
  int ArrowFrame() const { return arrowFrame_; }

  // A question picture (a name from the bank, without ".BPF"). Only
  // picture names (questionbank::IsPictureName) are read, so that no name
  // from the bank reaches outside the layout folder. On failure the image
  // is cleared and the failure reported, without closing.
  bool LoadQuestionPicture(TImage* image, const QString& name) const;
  bool LoadLayoutImage(TImage* image, const screens::Picture& picture) const {
    return options_.LoadLayout(image, picture);
  }
  bool Answering() const { return options_.Answering; }

  // Colours of the variants and cursors.
  static QColor SelectedColor();  // also the frame's strong phase
  static QColor PaleColor();
  static QColor RightColor();
  static QColor WrongColor();

  // The controls, in the order they lie, bottom to top; numbered copies
  // are named <name>_n.
  TLabel* LQ = nullptr;
  TShape* Sh_WhitePanel = nullptr;
  TImage* ImgQ_43 = nullptr;
  TImage* ImgQ = nullptr;
  TImage* Img_Man = nullptr;
  TImage* ImgGraphVar = nullptr;
  std::array<TImageMouse*, kMaxVariants> Img_SensVar{};
  TShape* Sh_VarRect = nullptr;
  std::array<TLabel*, kMaxVariants> L_Var{};
  std::array<TLabel*, kMaxVariants> L_Var43{};
  TShape* Sh_Cursor43 = nullptr;
  TImageMouse* ImageMouse_VarCurs = nullptr;
  TPicClip* PicClip_AniCursor = nullptr;
  QTimer* Timer_Blink_ShVarCursor = nullptr;
  QTimer* Timer_AniCursor = nullptr;
  // Right of the question text, in the band's free space; shown only while
  // reading aloud is offered (ShowSpeaker). The host takes its clicks.
  TSpeakerButton* Speaker = nullptr;
  // The host's tick or cross beside each judged text variant, by position
  // (made by the host above its other controls; none: no marks).
  std::array<TAnswerMark*, kMaxVariants> AnswerMarks{};

 private:
  Options options_;
  std::array<std::unique_ptr<TQuestionPart>, 3> parts_;
  questionbank::QuestionMode mode_ = questionbank::QuestionMode::TextWide;
  int arrowFrame_ = 0;
};

// Which stored variants have a text (or, for picture variants, an overlay).
std::array<bool, kMaxVariants> PresentVariants(const questionbank::Question& row);
