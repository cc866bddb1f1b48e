/*
 * Converts the ticket record's enums to and from their text names and one-character marks, counts
 * verdicts over a ticket's questions, and formats or parses minutes and seconds. Each reverse
 * lookup tries every enum value in turn and compares it with what the forward function produces. A
 * value added to an enum therefore needs a case in the forward switch and a place in the list the
 * lookup iterates.
 */
#include "results/ticket_record.h"

#include <QRegularExpression>

namespace results {

QString HowName(How how) {
  switch (how) {
    case How::Finished: return QStringLiteral("finished");
    case How::Time: return QStringLiteral("time");
    case How::Left: return QStringLiteral("left");
    case How::Quit: return QStringLiteral("quit");
  }
  // Reached only for a value outside the four enumerators.
  return QString();
}

std::optional<How> HowFromName(const QString& name) {
  // The comparison is exact and case-sensitive, so "Finished" gives nullopt.
  for (How how : kAllHows)
    if (HowName(how) == name) return how;
  return std::nullopt;
}

QString VerdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::Right: return QStringLiteral("right");
    case Verdict::Wrong: return QStringLiteral("wrong");
    case Verdict::Unanswered: return QStringLiteral("unanswered");
  }
  return QString();
}

std::optional<Verdict> VerdictFromName(const QString& name) {
  for (Verdict v : {Verdict::Right, Verdict::Wrong, Verdict::Unanswered})
    if (VerdictName(v) == name) return v;
  return std::nullopt;
}

char VerdictMark(Verdict verdict) {
  switch (verdict) {
    case Verdict::Right: return '+';
    case Verdict::Wrong: return '-';
    case Verdict::Unanswered: return '.';
  }
  return '.';
}

std::optional<Verdict> VerdictFromMark(QChar mark) {
  for (Verdict v : {Verdict::Right, Verdict::Wrong, Verdict::Unanswered})
    if (mark == QLatin1Char(VerdictMark(v))) return v;
  return std::nullopt;
}

int TicketRecord::Count(Verdict verdict) const {
  int n = 0;
  for (const QuestionOutcome& q : questions) n += q.verdict == verdict ? 1 : 0;
  return n;
}

QString MinSec(int seconds) {
  if (seconds < 0) seconds = 0;
  // Example: 125 gives "02:05". The width of 2 is only a minimum, so 6000 gives "100:00".
  return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

std::optional<int> SecondsOfMinSec(const QString& text) {
  // Static, so the pattern is compiled once. It is anchored at both ends and takes 1 to 4 minute
  // digits, so "1:5" and " 1:05" do not match.
  static const QRegularExpression re(QStringLiteral("^([0-9]{1,4}):([0-5][0-9])$"));
  const auto m = re.match(text);
  if (!m.hasMatch()) return std::nullopt;
  // Example: "12:34" gives 12 * 60 + 34 = 754. Both captures are digits only.
  return m.captured(1).toInt() * 60 + m.captured(2).toInt();
}

}  // namespace results
