#pragma once
// The review of the ticket just ended, over the results screen: one question
// at a time as the ticket showed it once judged (its text and picture, the
// right variant marked and the learner's wrong one beside it, the bottom
// panel green, red or neutral) with the rule behind it, and the row of
// question buttons coloured by the outcome. The results screen opens it and
// hands it its keys; clicks on it become keys too, so a click while a key is
// being handled is dropped like any key.
//
// Which questions Continue walks through: the mistakes (wrong or not
// answered), or all ten when there are none.
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>

#include "questionbank/question.h"
#include "ticket/ticket_state.h"

class TImage;
class TImageMouse;
class TLabel;
class TShape;
class TPNGCells;
class TRuleNote;
class TQuestionView;
class TAnswerMark;
struct ScreenHooks;

class TTicketReview : public QWidget {
  Q_OBJECT
 public:
  // hooks: the owning screen's waits, asked at every use.
  TTicketReview(QWidget* page, const ScreenHooks* hooks);
  ~TTicketReview() override;

  // The layout changed: the review lays itself out again when next opened.
  void MarkStale() { stale_ = true; }

  // The ticket the review shows, handed by the results screen.
  void SetTicket(const TicketState& ticket) { ticket_ = &ticket; }

  // Covers the page with question n (1..10) of the ticket. The first
  // opening after a layout change lays the review out; a picture it cannot
  // read is reported without closing.
  void Open(int n);
  void Close();
  bool IsOpen() const { return !isHidden(); }
  int Current() const { return current_; }

  // A key while open (Enter and Escape already checked for being held).
  // Escape closes; Enter or Space moves on to the next question to review,
  // and closes after the last; arrows step through all ten, wrapping; the
  // main-row digits 1..9 and 0 pick question 1..10.
  void KeyDown(uint16_t key);

  // The questions Continue walks through, in order.
  static bool ToReview(const TicketResult& r, int n);
  // The first question to review; the next after n, 0 when none is left.
  static int FirstToReview(const TicketResult& r);
  static int NextToReview(const TicketResult& r, int n);
  // The question a main-row digit picks (1..9, 0 for 10); 0 for other keys.
  static int QuestionOfDigit(uint16_t key);
  static uint16_t DigitOfQuestion(int n);

  // Controls, named Review_<name> (question buttons Review_QButton_n); the
  // question's own are the question view's (question_view.h), named as on
  // the ticket screen behind Review_, and named here as well.
  TImage* Img_Background = nullptr;
  TImage* Img_BandLeft = nullptr;
  TImage* Img_Task = nullptr;
  TImage* Img_BandRight = nullptr;
  std::array<TImage*, kQuestionCount> Img_QButton{};
  TLabel* L_Title = nullptr;  // on the band, left of Close
  TImageMouse* ImageMouse_Close = nullptr;
  TLabel* LQ = nullptr;
  TShape* Sh_WhitePanel = nullptr;
  TImage* ImgQ_43 = nullptr;
  TImage* ImgQ = nullptr;
  TImage* Img_Man = nullptr;
  TImage* ImgGraphVar = nullptr;
  std::array<TImageMouse*, kMaxVariants> Img_Mark{};
  std::array<TLabel*, kMaxVariants> L_Var{};
  std::array<TLabel*, kMaxVariants> L_Var43{};
  // Round the learner's variant, in the colour of its judgement, where the
  // ticket framed it (a 4:3 text variant, a graphic one).
  TShape* Sh_Frame = nullptr;
  TImage* Img_PanelBottom = nullptr;
  TImage* Img_Tip = nullptr;
  TImageMouse* ImageMouse_Continue = nullptr;
  // A tick beside the right text variant, a cross beside the learner's
  // wrong one, as on the ticket.
  std::array<TAnswerMark*, kMaxVariants> Mark_Var{};
  TRuleNote* RuleNote = nullptr;
  TPNGCells* PNGCells_QButton = nullptr;
  TPNGCells* PNGCells_Close = nullptr;
  TPNGCells* PNGCells_Continue = nullptr;
  // The same button at the last question to review, which goes back to the
  // results and says so.
  TPNGCells* PNGCells_Results = nullptr;

 private:
  void LayOutReview();
  void ShowQuestion(int n);
  // Continue's strip for the question on screen: the way back to the
  // results at the last one.
  TPNGCells* ContinueStrip() const;
  void ShowButtons();
  void ShowFrame(int chosen, int right);
  void ShowBottom(const AnswerEntry& e);
  // Continue by key: its press shown as the mouse shows it.
  void PressContinue();
  void Continue();
  const ScreenHooks* hooks_;
  const TicketState* ticket_ = nullptr;
  bool stale_ = true;
  bool byMouse_ = false;  // Continue was clicked, not pressed by a key
  int current_ = 0;
  // The question on screen as it is read aloud (again by F5 or the speaker).
  QString spoken_;
  std::unique_ptr<TQuestionView> view_;
};
