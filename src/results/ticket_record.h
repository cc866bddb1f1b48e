#pragma once
// One ended ticket as the teacher's view keeps it: when and how it ended,
// where, and for each of the ten questions the position chosen, the right
// position, the verdict and the clause of the rules it rests on. No name
// and nothing typed is ever part of it. Pure logic, Qt Core only.
#include <QDateTime>
#include <QString>
#include <array>
#include <optional>

namespace results {

inline constexpr int kQuestions = 10;

// How a ticket ended: all ten answered and moved on, the clock ran out,
// left by Escape for the menu, or cut by the program's end (the quit path
// or a termination signal).
enum class How { Finished, Time, Left, Quit };
inline constexpr std::array<How, 4> kAllHows{How::Finished, How::Time, How::Left, How::Quit};
// "finished", "time", "left", "quit": the names the log and the database use.
QString HowName(How how);
std::optional<How> HowFromName(const QString& name);

enum class Verdict { Right, Wrong, Unanswered };
// "right", "wrong", "unanswered".
QString VerdictName(Verdict verdict);
std::optional<Verdict> VerdictFromName(const QString& name);
// The log line's mark: '+', '-', '.'.
char VerdictMark(Verdict verdict);
std::optional<Verdict> VerdictFromMark(QChar mark);

struct QuestionOutcome {
  int chosen = 0;  // display position chosen, 1..5; 0 when not answered
  int right = 0;   // display position of the right variant; 0 when unknown
  Verdict verdict = Verdict::Unanswered;
  QString clause;  // empty when the bank has none
  bool operator==(const QuestionOutcome&) const = default;
};

struct TicketRecord {
  QDateTime started;
  QDateTime ended;
  How how = How::Quit;
  int timeUsed = 0;                                     // seconds on the ticket's clock
  QString seat;                                         // the host name
  QString version;                                      // of the program that kept it
  std::array<QuestionOutcome, kQuestions> questions{};  // question n at [n - 1]

  int Count(Verdict verdict) const;
  bool operator==(const TicketRecord&) const = default;
};

// "mm:ss" of seconds (negatives as 0); minutes may pass 99.
QString MinSec(int seconds);
// Seconds of "m:ss" or "mm:ss" (minutes any number of digits, seconds
// 00..59); nullopt otherwise.
std::optional<int> SecondsOfMinSec(const QString& text);

}  // namespace results
