#pragma once
// The ticket screen: the task banner with the ten question buttons and the
// clock, the question text and picture, the answer variants with their
// cursor, and the bottom panel with Apply, Skip/Continue and the help tip.
// The form is the page "TabSheet_Ticket" of the main window's page control;
// it owns the ticket's state (ticket_state.h), which the results screen is
// handed.
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "questionbank/question.h"
#include "results/ticket_record.h"
#include "screens/layout_picture.h"
#include "screens/screen_hooks.h"
#include "screens/screen_host.h"
#include "ticket/ticket_state.h"

class TImage;
class TLabel;
class TShape;
class TImageMouse;
class TPNGCells;
class TPicClip;
class PictureCache;
class TRuleNote;
class TQuestionView;
class TAnswerMark;

class TFormTicket : public TScreenForm {
  Q_OBJECT
 public:
  explicit TFormTicket(QWidget* parent = nullptr);
  ~TFormTicket() override;

  // One-time layout, run by the main window at its first show.
  void LayoutTicket();
  // Starts a new ticket: state cleared, question 1 on screen, clock at 15:00
  // and running. The host runs it (App().BeginTicket) when the start menu,
  // after reopening the question bank, asks for this page.
  void PrepareTicket();
  void ShowQuestion(int n);
  // The question on screen read aloud from its beginning (the speaker
  // button, the repeat key F5), when reading aloud is offered.
  void ReadQuestionAloud();

  // Drawing primitives.
  bool LoadQuestionButtons();
  void SetQButtonState(int n, bool current);
  void SetQButtonResult(int n, bool correct);
  void HighlightSelectedVariant();
  void PlaceFrame43(int i);
  void ShowFrameCursor(bool show);
  void ShowArrowCursor(bool show);
  void MarkRightVariant(int i);
  void MarkWrongVariant(int i);

  // Answering and moving on: the answer at a position, or at the cursor's.
  void ApplyAnswer(int chosen);
  void ApplyAnswer() { ApplyAnswer(state_.SelectedVariant); }
  void ShowAnswerResult(bool correct);
  void ResetBottomPanel();
  void NextQuestion();
  void SetApplyEnabled(bool enabled);
  void SetSkipContEnabled(bool enabled);
  void ShowContinueButton();
  // A bottom button (Apply or Skip/Continue) pressed or released by a key,
  // shown as the mouse would show it: its pressed cells (2, then 3) or its
  // release (2, then its resting cell). Waits as it goes; the waits end
  // early when the ticket ends meanwhile.
  void AnimateButton(TImageMouse* button, bool press);
  bool WaitAnimationStep();
  // Pressed and released; false when the ticket ended meanwhile.
  bool ClickByKey(TImageMouse* button);
  // The tenth answer has been given and the learner moves on.
  void FinishTicket();

  // The clock.
  void StartClock();
  void DrawClock(const QString& text);
  // Hands the drawn clock to Img_TimeData at the digits' ratio.
  void ShowClockImage();
  void ResetClock();

  // Handlers.
  void FormKeyDown(QObject* sender, uint16_t& key, Qt::KeyboardModifiers shift) override;
  void L_Var_1Click(QObject* sender);
  void Img_SensVar_1Click(QObject* sender);
  void Img_QButton_1Click(QObject* sender);
  // Skip or Continue released by the mouse: the next question, or the
  // results after the tenth answer.
  void SkipContClicked();
  void Timer_Control_Time_LimitTimer();
  void Timer_AniCursorTimer();
  void Timer_Blink_ShVarCursorTimer();
  void TabSheet_TicketHide();

  int ArrowFrame() const;
  // The ticket being answered, or the last one.
  const TicketState& State() const { return state_; }
  TicketState& State() { return state_; }
  // The Skip/Continue button reads Continue.
  bool ContinueMode = false;
  // The next question's pictures, decoded ahead (next_question_pictures.h).
  PictureCache& QuestionPicturesAhead() { return *ahead_; }

  // Colours of the variants and cursors (the question view's).
  static QColor SelectedColor();  // also the frame's strong phase
  static QColor PaleColor();
  static QColor RightColor();
  static QColor WrongColor();

  // The question's text, picture and variants (question_view.h).
  TQuestionView& View() { return *view_; }

  // Controls (children of this page); numbered copies are named
  // Img_QButton_n, Img_SensVar_n, L_Var_n and L_Var43_n. The question's
  // own are the view's, named here as well.
  TImage* Img_Background = nullptr;
  TImage* Img_TaskText = nullptr;
  TImage* Img_TaskRect = nullptr;
  std::array<TImage*, kQuestionCount> Img_QButton{};
  TPNGCells* PNGCells_QButton = nullptr;
  TImage* Img_ClockBG = nullptr;
  TImage* Img_TimeData = nullptr;
  TPicClip* PicClipTimer = nullptr;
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
  TImage* Img_PanelBottom = nullptr;
  TImage* Img_PanelBottom_Res = nullptr;
  TImageMouse* ImageMouse_Apply = nullptr;
  TPNGCells* PNGCells_BtnApply = nullptr;
  TImageMouse* ImageMouse_SkipCont = nullptr;
  TPNGCells* PNGCells_BtnSkip = nullptr;
  TPNGCells* PNGCells_BtnContinue = nullptr;
  TImage* Img_Tip = nullptr;
  // The rule behind the question, over its picture after a wrong answer.
  TRuleNote* RuleNote = nullptr;
  // A tick or a cross beside each judged text variant, by position.
  std::array<TAnswerMark*, kMaxVariants> Mark_Var{};
  QTimer* Timer_Blink_ShVarCursor = nullptr;
  QTimer* Timer_AniCursor = nullptr;
  QTimer* Timer_Control_Time_Limit = nullptr;

  ScreenHooks Hooks = ScreenHooks::Defaults();

 protected:
  void hideEvent(QHideEvent* e) override;

 private:
  // Loads LayoutFile(name) into image; a failure is reported and ends the
  // program. false on failure.
  bool LoadOrReport(TImage* image, const screens::Picture& picture);
  // Both frames and variant i in colour; in graphic mode the variant's
  // mark picture instead of its text colour.
  void MarkVariant(int i, const QColor& colour, bool right);
  void ReadRow(int n);
  // The parts of the screen, laid out once in this order.
  void LayoutQuestionArea();
  void LayoutBanner();
  void LayoutClock();
  void LayoutBottomPanel();
  // The steps of showing a question.
  void ClearQuestionArea();
  void DropSelection();
  void MoveToQuestionButton(int n);
  void ResetApplyButton();
  // The plan and the number of variants of the question on screen.
  int PrepareVariants(QuestionPlan& plan) const;
  TPNGCells* SkipContStrip() const;
  // The strip a bottom button shows now.
  TPNGCells* StripOf(const TImageMouse* button) const;
  // The variant at position becomes the chosen one (SelectedVariant), shown
  // in the question's mode: frame, arrow or overlay; the mouse and the keys
  // share it.
  void SelectVariant(int position);
  // Waits through the hook; false when the ticket has ended meanwhile.
  bool WaitStillRunning(int ms);
  void HandleKeyDown(uint16_t key);
  // A mouse action may act (no key-down is being handled).
  bool MouseMayAct() const { return KeyIsReady(); }

  // The rule note (form_ticket_rule_note.cpp): made with the other
  // controls, sized once with the layout, shown after a wrong answer of a
  // question that has a clause or an explanation, gone at Continue.
  void CreateRuleNote();
  void CreateQuestionView();
  void CreateStripsAndClock();
  void LayoutRuleNote();
  void ShowRuleNote();
  void HideRuleNote();
  void HideAnswerMarks();

  // The ended ticket, handed once to the host to be kept
  // (App().TicketEnded) as the page hides or goes. How it ended is noted
  // where it ends; a ticket that ends with nothing noted was cut by the
  // program's end.
  void HandOverEndedTicket();
  QDateTime ticketStarted_;
  results::How ticketEnd_ = results::How::Quit;
  // The clock of a key-pressed button's animation, from the press on.
  QElapsedTimer keyClock_;
  int keyWaits_ = 0;
  bool ticketOpen_ = false;

  TicketState state_;
  // The question on screen, read once as it is shown.
  questionbank::Question row_;
  QImage clockImage_;
  std::unique_ptr<PictureCache> ahead_;
  std::unique_ptr<TQuestionView> view_;
};
