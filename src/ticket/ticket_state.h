#pragma once
// The state of the exam ticket being answered and the record of its
// outcome. Pure logic: the ticket screen (form_ticket.h) owns one and
// drives it; the results screen is handed it and reads its Result once a
// ticket has ended.
//
// Question numbers (1..10) and display positions (1..5) are counted from 1
// everywhere in this interface; the arrays underneath are 0-based, so use
// the accessors (Answer(n), Plan(n), OrderAt(i)) rather than indexing.
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

constexpr int kQuestionCount = 10;
constexpr int kMaxVariants = 5;
constexpr int32_t kTicketTimeLimit = 900;  // seconds: 15 minutes

// One question's answer. Chosen and Right are display positions (as the
// learner saw them, after any shuffle), not stored variant numbers.
struct AnswerEntry {
  uint8_t Answered = 0;  // 1 once answered
  uint8_t Chosen = 0;    // position applied, 1..5
  uint8_t Right = 0;     // position of the right variant, 1..5
  uint8_t Correct = 0;   // 1 when Chosen == Right
};

struct TicketResult {
  std::array<AnswerEntry, kQuestionCount> Answers{};  // question n at [n - 1]
  int32_t TimeUsed = 0;                               // seconds elapsed at the last answer, or the limit on time-out
  uint8_t RightCount = 0;
  uint8_t WrongCount = 0;

  // n = 1..10; anything else yields a shared all-zero entry (never written).
  AnswerEntry& Answer(int n);
  const AnswerEntry& Answer(int n) const;
  bool IsAnswered(int n) const { return Answer(n).Answered != 0; }
  int AnsweredCount() const { return RightCount + WrongCount; }
};

// How the text variants of one question are presented during this ticket.
struct QuestionPlan {
  uint8_t Shuffle = 0;                        // the row's AutoRotation was non-zero
  uint8_t Prepared = 0;                       // Order and RightPos are fixed for this ticket
  std::array<uint8_t, kMaxVariants> Order{};  // stored variant number shown at position i at [i - 1]
  uint8_t RightPos = 0;                       // display position of the right variant

  // i = 1..5; 0 outside.
  uint8_t OrderAt(int i) const { return i >= 1 && i <= kMaxVariants ? Order[i - 1] : 0; }
};

struct TicketState {
  TicketResult Result;
  std::array<QuestionPlan, kQuestionCount> Plans{};
  uint8_t CurrentQuestion = 0;  // 1..10 on screen; 0 only while preparing
  int32_t SelectedVariant = 0;  // display position under the cursor; 0 none
  uint8_t VariantCount = 0;     // variants of the question on screen
  bool AnswerShown = false;     // feedback on screen: selection is frozen
  int32_t ElapsedSeconds = 0;
  int32_t TimeLimit = 0;
  // From the start of a ticket until it ends (results shown, time up) or is
  // left for the menu. Handlers interrupted by one of those (a time-out
  // during a key's press animation) check it and change nothing more.
  bool Running = false;

  // n = 1..10; anything else yields a scratch plan that nothing reads.
  QuestionPlan& Plan(int n);
  const QuestionPlan& Plan(int n) const;
  const AnswerEntry& CurrentEntry() const { return Result.Answer(CurrentQuestion); }
};

// The state part of starting a ticket: every answer, count, time and plan
// zeroed, nothing selected, no question on screen, TimeLimit 900, running.
void ResetTicketState(TicketState& t);

// A uniform draw in 1..n. Empty: the program's generator, reseeded from the
// clock on every shuffle.
using DrawFn = std::function<int(int n)>;

// The number of non-empty variant texts: the question's VariantCount.
int CountVariants(const std::array<bool, kMaxVariants>& present);

// Fixes the plan of a text-variant question the first time it is shown in
// this ticket (later calls only refresh Shuffle). present[k] tells whether
// stored variant k + 1 has a text. Positions 1..VariantCount show the
// stored variants that exist, in stored order, shuffled when autoRotation
// is non-zero; RightPos is where rightAnswer landed (rightAnswer itself
// when no existing variant has that number).
void PrepareTextPlan(QuestionPlan& plan, const std::array<bool, kMaxVariants>& present, int rightAnswer,
                     int autoRotation, const DrawFn& draw = {});

// Graphic variants keep their stored places: RightPos is the stored right
// answer every time; the plan is never marked prepared.
void PrepareGraphicPlan(QuestionPlan& plan, int rightAnswer);

// Records the chosen position as the answer to CurrentQuestion: fills the
// entry, TimeUsed and the counts. Returns false and changes nothing when
// there is nothing to record: the ticket is not running, no question or
// no variant is current, the question is already answered or feedback is
// showing. The caller stops the clock when AnsweredCount() reaches 10.
bool ApplyAnswerState(TicketState& t, int chosen);

// The next unanswered question after current, wrapping after 10 to 1, at
// most 21 steps.
uint8_t NextOpenQuestion(const TicketResult& r, int current);

// Arrow-key selection: selected + delta, wrapping below 1 to count and
// above count to 1. No variants: stays 0.
int32_t StepSelection(int32_t selected, int delta, int count);

// Text of a variant label at display position: "<position>.  " in front
// unless it begins with a digit 0..9, "." after unless it ends with one.
QString DecorateVariantText(const QString& text, int position);

// One tick of the time limit. Returns true when the time is up (TimeUsed
// is then the limit and the ticket has stopped running).
bool TickTimeLimit(TicketState& t, int32_t& remaining);

// "07", "12", "00"; other numbers (10 and more, negatives) in plain decimal.
QString FormatTwoDigits(int n);
// "mm:ss" of seconds; negatives count as 0. 6000 gives "100:00".
QString FormatMinSec(int seconds);
// The clock's digit-strip cell of one character: 0..9, ':' 10, else 11.
int ClockCellIndex(QChar c);
