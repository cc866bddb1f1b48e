/*
 * Tests the ticket state functions: the per-question plan that maps display positions to stored
 * answer texts, with an optional shuffle driven by a draw function; recording answers into the
 * result with right and wrong counts and the time used; the 900-second clock; reset; wrapping
 * navigation; and the text formatting used on screen. Most tests start from a freshly reset
 * TicketState and record answers through the Answer helper, which sets the current question, the
 * plan's right position and the feedback flag before each ApplyAnswerState call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "ticket/ticket_state.h"

namespace {

// Which of the five answer texts exist: all five, or only the first three.
constexpr std::array<bool, 5> kFive{true, true, true, true, true};
constexpr std::array<bool, 5> kThree{true, true, true, false, false};

// A draw that always answers its bound: i-th swap is with the last position.
int DrawLast(int n) { return n; }

// Copies the plan's Order so gtest can compare and print it as a vector.
std::vector<int> OrderOf(const QuestionPlan& p) { return {p.Order.begin(), p.Order.end()}; }

// After ResetTicketState the ticket is running with a 900-second limit and empty results, as
// SecondTicketStartsFromZero checks.
TicketState RunningTicket() {
  TicketState t;
  ResetTicketState(t);
  return t;
}

// Answers question q with position chosen, the right one being right.
void Answer(TicketState& t, int q, int chosen, int right) {
  // ApplyAnswerState refuses while AnswerShown is set, so each call clears it; the ASSERT aborts
  // only this helper, so callers keep going after a refusal.
  t.CurrentQuestion = static_cast<uint8_t>(q);
  t.Plan(q).RightPos = static_cast<uint8_t>(right);
  t.AnswerShown = false;
  ASSERT_TRUE(ApplyAnswerState(t, chosen));
}

// With shuffle flag 0 the present texts 1..3 fill positions 1..3 in stored order, unused positions
// stay 0, and the stored right answer 2 is also its position.
TEST(TicketPlan, UnshuffledKeepsStoredOrderAndRightAnswer) {
  QuestionPlan p;
  PrepareTextPlan(p, kThree, 2, 0);
  EXPECT_EQ(OrderOf(p), (std::vector<int>{1, 2, 3, 0, 0}));
  EXPECT_EQ(p.RightPos, 2);
  EXPECT_EQ(p.Shuffle, 0);
  EXPECT_EQ(p.Prepared, 1);
}

// The right text 1 ends at position 2 of the traced order 3 1 2, so RightPos becomes 2.
TEST(TicketPlan, ShuffleSwapsEachPositionWithADrawnOne) {
  QuestionPlan p;
  // 1 2 3 -> swap(1,3): 3 2 1 -> swap(2,3): 3 1 2 -> swap(3,3): 3 1 2
  PrepareTextPlan(p, kThree, 1, 1, DrawLast);
  EXPECT_EQ(OrderOf(p), (std::vector<int>{3, 1, 2, 0, 0}));
  EXPECT_EQ(p.RightPos, 2);
  EXPECT_EQ(p.OrderAt(p.RightPos), 1);
}

// Once a plan is prepared, a second call keeps its order and right position; only the shuffle flag
// is rewritten, and the value 7 passed here is stored as 1.
TEST(TicketPlan, SkippedShuffledQuestionComesBackInTheSameOrder) {
  QuestionPlan p;
  PrepareTextPlan(p, kFive, 4, 1, DrawLast);
  const auto first = OrderOf(p);
  const int rightPos = p.RightPos;
  ASSERT_EQ(p.OrderAt(rightPos), 4);

  // Shown again: a different draw must not matter, and the row's flag is
  // still refreshed.
  PrepareTextPlan(p, kFive, 4, 7, [](int) { return 1; });
  EXPECT_EQ(OrderOf(p), first);
  EXPECT_EQ(p.RightPos, rightPos);
  EXPECT_EQ(p.Shuffle, 1);
}

// The draw must be asked only for the three present positions, each time with bound 3; this lambda
// returns 2, 3, 1 on its three calls, since 1 + (7+3)%3 = 2, 1 + (14+3)%3 = 3 and 1 + (21+3)%3 =
// 1.
TEST(TicketPlan, ThreeVariantsShuffleOnlyTheFirstThreePositions) {
  std::set<std::vector<int>> seen;
  for (int run = 0; run < 200; ++run) {
    QuestionPlan p;
    std::vector<int> bounds;
    PrepareTextPlan(p, kThree, 3, 1, [&bounds](int n) {
      bounds.push_back(n);
      return 1 + static_cast<int>(bounds.size() * 7 + n) % n;
    });
    EXPECT_EQ(bounds, (std::vector<int>{3, 3, 3}));
    // The program's own clock-seeded generator as well.
    QuestionPlan q;
    PrepareTextPlan(q, kThree, 3, 1);
    // Whatever the draw, positions 1..3 hold a permutation of texts 1..3, positions 4 and 5 stay
    // empty, and RightPos points at the right text 3.
    for (const QuestionPlan* plan : {&p, &q}) {
      std::vector<int> head(plan->Order.begin(), plan->Order.begin() + 3);
      std::sort(head.begin(), head.end());
      EXPECT_EQ(head, (std::vector<int>{1, 2, 3}));
      EXPECT_EQ(plan->Order[3], 0);
      EXPECT_EQ(plan->Order[4], 0);
      EXPECT_GE(plan->RightPos, 1);
      EXPECT_LE(plan->RightPos, 3);
      EXPECT_EQ(plan->OrderAt(plan->RightPos), 3);
    }
    seen.insert(OrderOf(q));
  }
  EXPECT_GT(seen.size(), 1u) << "the clock-seeded shuffle never changed the order";
}

// Texts 1, 3 and 4 are packed into positions 1..3 without holes, so the right text 4 is shown at
// position 3.
TEST(TicketPlan, GapsInTheTextsLeaveNoHolesInThePositions) {
  QuestionPlan p;
  PrepareTextPlan(p, {true, false, true, true, false}, 4, 0);
  EXPECT_EQ(OrderOf(p), (std::vector<int>{1, 3, 4, 0, 0}));
  EXPECT_EQ(p.RightPos, 3);
}

// A graphic question keeps the stored right answer as its position and gets no order.
TEST(TicketPlan, GraphicQuestionsHaveNoPlan) {
  QuestionPlan p;
  PrepareGraphicPlan(p, 5);
  EXPECT_EQ(p.RightPos, 5);
  EXPECT_EQ(p.Prepared, 0);
  EXPECT_EQ(OrderOf(p), (std::vector<int>{0, 0, 0, 0, 0}));
}

// The choice is judged against RightPos, not against stored text numbers: choosing 2 with right 2
// counts as right, choosing 5 with right 1 as wrong; TimeUsed takes ElapsedSeconds at the moment
// of the answer.
TEST(TicketAnswer, JudgesByDisplayPositionAndCounts) {
  struct Case {
    int chosen, right;
    uint8_t correct, rightCount, wrongCount;
  };
  for (const Case& c : {Case{2, 2, 1, 1, 0}, Case{5, 1, 0, 0, 1}}) {
    TicketState t = RunningTicket();
    t.ElapsedSeconds = 123;
    Answer(t, 3, c.chosen, c.right);
    const AnswerEntry& e = t.Result.Answer(3);
    EXPECT_EQ(e.Answered, 1);
    EXPECT_EQ(e.Chosen, c.chosen);
    EXPECT_EQ(e.Right, c.right);
    EXPECT_EQ(e.Correct, c.correct);
    EXPECT_EQ(t.Result.RightCount, c.rightCount);
    EXPECT_EQ(t.Result.WrongCount, c.wrongCount);
    EXPECT_EQ(t.Result.TimeUsed, 123);
    for (int q : {1, 2, 4, 5, 6, 7, 8, 9, 10}) EXPECT_EQ(t.Result.Answer(q).Answered, 0) << q;
  }
}

TEST(TicketAnswer, RefusesWhatCannotBeRecorded) {
  TicketState t = RunningTicket();
  Answer(t, 1, 1, 1);
  // Set after the one accepted answer, so a refused call that touched TimeUsed would show 50
  // instead of 0.
  t.ElapsedSeconds = 50;

  // The same question twice (an Apply click during the Enter animation).
  EXPECT_FALSE(ApplyAnswerState(t, 2));
  EXPECT_EQ(t.Result.Answer(1).Chosen, 1);

  t.CurrentQuestion = 2;
  EXPECT_FALSE(ApplyAnswerState(t, 0));  // nothing selected
  EXPECT_FALSE(ApplyAnswerState(t, 6));  // no such position
  t.AnswerShown = true;
  EXPECT_FALSE(ApplyAnswerState(t, 1));  // feedback on screen
  t.AnswerShown = false;
  t.Running = false;
  EXPECT_FALSE(ApplyAnswerState(t, 1));  // the ticket has ended
  t.Running = true;
  // Question number 0 means no question is current and is refused too.
  t.CurrentQuestion = 0;
  EXPECT_FALSE(ApplyAnswerState(t, 1));

  EXPECT_EQ(t.Result.RightCount + t.Result.WrongCount, 1);
  EXPECT_EQ(t.Result.TimeUsed, 0);
  EXPECT_EQ(t.Result.Answer(2).Answered, 0);
}

// Odd questions are answered right and even ones wrong, five each; the last answer comes at 20 ×
// 10 = 200 seconds.
TEST(TicketAnswer, TimeUsedIsTheTimeOfTheLastAnswer) {
  TicketState t = RunningTicket();
  for (int q = 1; q <= 10; ++q) {
    t.ElapsedSeconds = 20 * q;
    Answer(t, q, 1, q % 2 ? 1 : 2);
  }
  EXPECT_EQ(t.Result.TimeUsed, 200);
  EXPECT_EQ(t.Result.AnsweredCount(), 10);
  EXPECT_EQ(t.Result.RightCount, 5);
  EXPECT_EQ(t.Result.WrongCount, 5);
}

// Four answers at seconds 1..4 leave TimeUsed at 4; ElapsedSeconds is then zeroed and remaining
// starts at -1 to show each tick overwrites it with 900 minus the ticks so far.
TEST(TicketClock, NineHundredTicksEndTheTicketWithTheLimitAsTimeUsed) {
  TicketState t = RunningTicket();
  for (int q = 1; q <= 4; ++q) {
    t.ElapsedSeconds = q;
    Answer(t, q, 1, 1);
  }
  t.ElapsedSeconds = 0;
  int32_t remaining = -1;
  for (int tick = 1; tick < 900; ++tick) {
    ASSERT_FALSE(TickTimeLimit(t, remaining)) << tick;
    ASSERT_EQ(remaining, 900 - tick);
  }
  EXPECT_EQ(t.Result.TimeUsed, 4);
  // The 900th tick reports the end, sets TimeUsed to the full limit, stops the ticket and leaves
  // unanswered questions untouched.
  EXPECT_TRUE(TickTimeLimit(t, remaining));
  EXPECT_EQ(remaining, 0);
  EXPECT_EQ(t.Result.TimeUsed, 900);
  EXPECT_FALSE(t.Running);
  EXPECT_EQ(t.Result.AnsweredCount(), 4);
  for (int q = 5; q <= 10; ++q) {
    const AnswerEntry& e = t.Result.Answer(q);
    EXPECT_EQ(e.Answered + e.Chosen + e.Right + e.Correct, 0) << q;
  }
}

// Fills answers, a prepared plan, selection, feedback and a stopped clock, so the reset must clear
// each of them and restore the 900-second limit.
TEST(TicketState, SecondTicketStartsFromZero) {
  TicketState t = RunningTicket();
  PrepareTextPlan(t.Plan(1), kFive, 2, 1, DrawLast);
  t.ElapsedSeconds = 300;
  Answer(t, 1, 2, t.Plan(1).RightPos);
  Answer(t, 2, 1, 3);
  t.SelectedVariant = 3;
  t.AnswerShown = true;
  t.VariantCount = 5;
  t.Running = false;

  ResetTicketState(t);
  for (int q = 1; q <= 10; ++q) {
    const AnswerEntry& e = t.Result.Answer(q);
    EXPECT_EQ(e.Answered + e.Chosen + e.Right + e.Correct, 0);
    const QuestionPlan& p = t.Plan(q);
    EXPECT_EQ(p.Prepared + p.Shuffle + p.RightPos, 0);
    EXPECT_EQ(OrderOf(p), (std::vector<int>{0, 0, 0, 0, 0}));
  }
  EXPECT_EQ(t.Result.RightCount + t.Result.WrongCount, 0);
  EXPECT_EQ(t.Result.TimeUsed, 0);
  EXPECT_EQ(t.ElapsedSeconds, 0);
  EXPECT_EQ(t.TimeLimit, 900);
  EXPECT_EQ(t.CurrentQuestion, 0);
  EXPECT_EQ(t.SelectedVariant, 0);
  EXPECT_FALSE(t.AnswerShown);
  EXPECT_TRUE(t.Running);
}

// Writes through question numbers 0 and 11 must not show up at 0 or in any of the real entries
// 1..10.
TEST(TicketState, OutOfRangeNumbersTouchNoRealEntry) {
  TicketState t = RunningTicket();
  t.Result.Answer(0).Answered = 1;
  t.Result.Answer(11).Answered = 1;
  t.Plan(11).Prepared = 1;
  EXPECT_EQ(t.Result.Answer(0).Answered, 0);
  EXPECT_EQ(t.Plan(0).Prepared, 0);
  for (int q = 1; q <= 10; ++q) EXPECT_EQ(t.Result.Answer(q).Answered, 0);
}

// The search starts after current, wraps from 10 to 1 and skips answered questions: from 9 with
// 10, 1, 2 answered it lands on 3; from 0 it starts at 1.
TEST(TicketNavigation, NextOpenQuestionWraps) {
  struct Case {
    std::vector<int> answered;
    int current, expected;
  };
  const Case cases[] = {
      {{}, 1, 2},         {{}, 10, 1},
      {{2, 3}, 1, 4},     {{1, 2, 3}, 9, 10},
      {{10, 1, 2}, 9, 3}, {{1, 2, 3, 4, 5, 6, 7, 8, 10}, 9, 9},  // the only open one: comes back to itself
      {{}, 0, 1},
  };
  for (const Case& c : cases) {
    TicketResult r;
    for (int q : c.answered) r.Answer(q).Answered = 1;
    EXPECT_EQ(NextOpenQuestion(r, c.current), c.expected) << "from " << c.current;
  }
}

// Selection 0 means none: stepping back from it picks the last position, stepping forward picks
// the first, the ends wrap, and with no variants it stays 0.
TEST(TicketNavigation, SelectionStepsWrap) {
  struct Case {
    int selected, delta, count, expected;
  };
  const Case cases[] = {
      {0, -1, 4, 4}, {0, +1, 4, 1}, {1, -1, 5, 5}, {5, +1, 5, 1},
      {3, +1, 5, 4}, {3, -1, 3, 2}, {0, +1, 0, 0}, {0, -1, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StepSelection(c.selected, c.delta, c.count), c.expected)
        << c.selected << (c.delta > 0 ? "+1" : "-1") << " of " << c.count;
}

// In these cases a text starting with a letter gets its position and two spaces in front, a text
// starting with a digit gets no number, a final period is added only when missing, and empty stays
// empty.
TEST(TicketText, VariantLabels) {
  struct Case {
    const char* text;
    int position;
    const char* expected;
  };
  const Case cases[] = {
      {"Уступить дорогу", 2, "2.  Уступить дорогу."},
      {"Уступить дорогу.", 1, "1.  Уступить дорогу."},
      {"50 метров", 3, "50 метров."},
      {"0.5 м.", 4, "0.5 м."},
      {"", 1, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DecorateVariantText(QString::fromUtf8(c.text), c.position), QString::fromUtf8(c.expected));
}

// Negative seconds clamp to 00:00 and minutes are not capped, so 6000 gives 100:00; two-digit
// padding applies only to 0..9, and -3 is left as is.
TEST(TicketText, FormatMinSecAndTwoDigits) {
  const std::pair<int, const char*> minSec[] = {{0, "00:00"},   {59, "00:59"},  {60, "01:00"}, {600, "10:00"},
                                                {900, "15:00"}, {899, "14:59"}, {-5, "00:00"}, {6000, "100:00"}};
  for (const auto& [s, text] : minSec) EXPECT_EQ(FormatMinSec(s), QLatin1String(text)) << s;
  const std::pair<int, const char*> two[] = {{7, "07"},  {12, "12"},   {0, "00"}, {1, "01"},
                                             {10, "10"}, {123, "123"}, {-3, "-3"}};
  for (const auto& [n, text] : two) EXPECT_EQ(FormatTwoDigits(n), QLatin1String(text)) << n;
}

// Digits map to their own value, the colon to 10 and any other character to 11.
TEST(TicketText, ClockCells) {
  const QString text = QStringLiteral("09:-x");
  const int expected[] = {0, 9, 10, 11, 11};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ClockCellIndex(text[i]), expected[i]) << i;
}

}  // namespace
