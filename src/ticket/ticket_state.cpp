/*
 * Implements the ticket's logic: 1-based lookups that fall back to a shared scratch object when
 * out of range, preparing how a question's variants are ordered, recording answers, moving between
 * questions and selections, the time-limit tick and the clock's text. A question's plan must be
 * prepared before an answer is applied, because ApplyAnswerState copies its RightPos into the
 * entry. One static generator serves every shuffle that is given no draw function.
 */
#include "ticket/ticket_state.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <utility>

namespace {
// A single static entry serves every out-of-range lookup, const or not, so a reference handed out
// earlier is zeroed again by the next such call.
AnswerEntry& ScratchEntry() {
  static AnswerEntry scratch;
  scratch = AnswerEntry{};  // whatever a caller wrote there is gone
  return scratch;
}

QuestionPlan& ScratchPlan() {
  static QuestionPlan scratch;
  scratch = QuestionPlan{};
  return scratch;
}

// Saturates rather than wraps: 300 gives 255 and -1 gives 0.
uint8_t ClampByte(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

std::mt19937& Generator() {
  static std::mt19937 gen;
  return gen;
}

// Uniform in 1..n from the shared generator; PrepareTextPlan seeds it before each shuffle that
// uses this.
int ClockDraw(int n) {
  std::uniform_int_distribution<int> dist(1, n);
  return dist(Generator());
}
}  // namespace

AnswerEntry& TicketResult::Answer(int n) {
  if (n < 1 || n > kQuestionCount) return ScratchEntry();
  return Answers[n - 1];
}

const AnswerEntry& TicketResult::Answer(int n) const {
  if (n < 1 || n > kQuestionCount) return ScratchEntry();
  return Answers[n - 1];
}

QuestionPlan& TicketState::Plan(int n) {
  if (n < 1 || n > kQuestionCount) return ScratchPlan();
  return Plans[n - 1];
}

const QuestionPlan& TicketState::Plan(int n) const {
  if (n < 1 || n > kQuestionCount) return ScratchPlan();
  return Plans[n - 1];
}

void ResetTicketState(TicketState& t) {
  t = TicketState{};
  t.TimeLimit = kTicketTimeLimit;
  t.Running = true;
}

int CountVariants(const std::array<bool, kMaxVariants>& present) {
  return static_cast<int>(std::count(present.begin(), present.end(), true));
}

void PrepareTextPlan(QuestionPlan& plan, const std::array<bool, kMaxVariants>& present, int rightAnswer,
                     int autoRotation, const DrawFn& draw) {
  plan.Shuffle = autoRotation != 0 ? 1 : 0;
  // Shuffle is refreshed before this return, so a question that is shown again updates only that
  // flag.
  if (plan.Prepared) return;  // a question that comes back keeps its order

  // Positions take the existing variants in stored order, so a bank row
  // with a gap in its texts still shows 1., 2., 3. without holes.
  plan.Order.fill(0);
  int count = 0;
  for (int k = 0; k < kMaxVariants; ++k) {
    if (present[k]) plan.Order[count++] = static_cast<uint8_t>(k + 1);
  }

  // Each position i is swapped with a drawn j. For count 3 and draws 3, 1, 3, the order [1,2,3]
  // becomes [3,2,1], then [2,3,1], then stays [2,3,1]. The clamp keeps a custom draw inside the
  // filled positions.
  if (plan.Shuffle && count > 0) {
    DrawFn drawFn = draw;
    if (!drawFn) {
      Generator().seed(
          static_cast<std::mt19937::result_type>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
      drawFn = ClockDraw;
    }
    for (int i = 1; i <= count; ++i) {
      const int j = std::clamp(drawFn(count), 1, count);
      std::swap(plan.Order[i - 1], plan.Order[j - 1]);
    }
  }

  // The clamped stored number is the fallback. With variants 1, 3 and 4 present and unshuffled,
  // rightAnswer 4 gives RightPos 3, while rightAnswer 2 stays 2.
  plan.RightPos = ClampByte(rightAnswer);
  for (int i = 1; i <= count; ++i) {
    if (plan.Order[i - 1] == rightAnswer) plan.RightPos = static_cast<uint8_t>(i);
  }
  plan.Prepared = 1;
}

void PrepareGraphicPlan(QuestionPlan& plan, int rightAnswer) { plan.RightPos = ClampByte(rightAnswer); }

bool ApplyAnswerState(TicketState& t, int chosen) {
  if (!t.Running || t.AnswerShown) return false;
  if (t.CurrentQuestion < 1 || t.CurrentQuestion > kQuestionCount) return false;
  if (chosen < 1 || chosen > kMaxVariants) return false;
  AnswerEntry& e = t.Result.Answer(t.CurrentQuestion);
  if (e.Answered) return false;

  e.Answered = 1;
  e.Chosen = static_cast<uint8_t>(chosen);
  e.Right = t.Plan(t.CurrentQuestion).RightPos;
  e.Correct = e.Right == chosen ? 1 : 0;
  // TimeUsed is refreshed on every answer, so it ends as the time of the last one.
  t.Result.TimeUsed = t.ElapsedSeconds;
  if (e.Correct)
    ++t.Result.RightCount;
  else
    ++t.Result.WrongCount;
  return true;
}

uint8_t NextOpenQuestion(const TicketResult& r, int current) {
  // Clamping to 0 means 0 steps to 1. If every question is answered, the 21 steps end one past
  // current: current 3 gives 4.
  int n = std::clamp(current, 0, kQuestionCount);
  for (int step = 0; step < 21; ++step) {
    n = n % kQuestionCount + 1;
    if (!r.IsAnswered(n)) break;
  }
  return static_cast<uint8_t>(n);
}

int32_t StepSelection(int32_t selected, int delta, int count) {
  if (count <= 0) return 0;
  int32_t v = selected + delta;
  // Wraps in both directions: selected 1 with delta -1 and count 3 gives 3.
  if (v < 1) v = count;
  if (v > count) v = 1;
  return v;
}

QString DecorateVariantText(const QString& text, int position) {
  if (text.isEmpty()) return text;
  QString s = text;
  const QChar first = s.front();
  // A label such as "Go" at position 1 becomes "1.  Go."; text that already starts with a digit
  // keeps its own number.
  if (first < QLatin1Char('0') || first > QLatin1Char('9')) s = QString::number(position) + QStringLiteral(".  ") + s;
  if (!s.endsWith(QLatin1Char('.'))) s += QLatin1Char('.');
  return s;
}

bool TickTimeLimit(TicketState& t, int32_t& remaining) {
  ++t.ElapsedSeconds;
  // With a limit of 900, the tick that takes ElapsedSeconds to 900 leaves remaining at 0 and ends
  // the ticket.
  remaining = t.TimeLimit - t.ElapsedSeconds;
  if (remaining > 0) return false;
  t.Result.TimeUsed = t.TimeLimit;
  t.Running = false;
  return true;
}

QString FormatTwoDigits(int n) {
  if (n >= 0 && n <= 9) return QStringLiteral("0") + QString::number(n);
  return QString::number(n);
}

QString FormatMinSec(int seconds) {
  // For example, 125 seconds gives "02:05".
  if (seconds < 0) seconds = 0;
  return FormatTwoDigits(seconds / 60) + QStringLiteral(":") + FormatTwoDigits(seconds % 60);
}

int ClockCellIndex(QChar c) {
  if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return c.unicode() - '0';
  if (c == QLatin1Char(':')) return 10;
  return 11;
}
