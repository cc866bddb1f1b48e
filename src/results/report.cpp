/*
 * Turns a list of kept tickets into three outputs: a Summary of counts, a CSV text of one row per
 * ticket, and a self-contained HTML page. Summarize is the only function that reads the tickets
 * for the text and HTML outputs: SummaryText and HtmlPage render the Summary it returns. CsvText
 * reads the tickets directly. The small helpers in the unnamed namespace give every output the
 * same percent, average, timestamp and question-label formats.
 */
#include "results/report.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <map>

namespace results {
namespace {

// Position of `how` in kAllHows, used to index Summary::byHow so that the counts line up with the
// order in which kAllHows is iterated.
int HowIndex(How how) { return static_cast<int>(std::find(kAllHows.begin(), kAllHows.end(), how) - kAllHows.begin()); }

// Rounds to a whole percent: a share of 2/3 gives "67%", and 0 gives "0%".
QString Percent(double share) { return QString::number(share * 100.0, 'f', 0) + QLatin1Char('%'); }
QString Average(double value) { return QString::number(value, 'f', 1); }

// Quotes one CSV field. The formula guard runs before the quoting check, so a leading apostrophe
// can itself end up inside quotes: `=1,"a"` becomes `'=1,"a"`, then `"'=1,""a"""`. Empty text
// comes back empty.
QString CsvCell(QString text) {
  if (!text.isEmpty() && QStringLiteral("=+-@\t\r").contains(text.front())) text.prepend(QLatin1Char('\''));
  if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n')) ||
      text.contains(QLatin1Char('\r')))
    return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
  return text;
}

// An invalid time gives an empty cell. A valid one is turned into a fixed offset so that the ISO
// text carries its offset from UTC.
QString Stamp(const QDateTime& t) {
  return t.isValid() ? t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODate) : QString();
}

// "Question 3" when the clause is empty, otherwise "Question 3 — " followed by the clause.
QString QuestionLabel(const Summary::Question& q) {
  QString label = QStringLiteral("Question %1").arg(q.number);
  if (!q.clause.isEmpty()) label += QStringLiteral(" \u2014 ") + q.clause;
  return label;
}

}  // namespace

// One pass over the tickets fills per-question counts, the per-seat totals and the share of each
// How. The questions are then sorted worst first, and the seats are copied out in map order, which
// is sorted by name.
Summary Summarize(const std::vector<TicketRecord>& tickets) {
  Summary s;
  s.tickets = static_cast<int>(tickets.size());
  std::array<Summary::Question, kQuestions> questions{};
  // Per question, the ended time of the ticket whose clause was last taken. Because the comparison
  // is `>=`, a later ticket in the list wins a tie.
  std::array<QDateTime, kQuestions> clauseSeen{};
  std::map<QString, std::pair<int, int>> seats;  // tickets, right answers
  long rightTotal = 0;
  for (const TicketRecord& t : tickets) {
    ++s.byHow[HowIndex(t.how)];
    const int right = t.Count(Verdict::Right);
    rightTotal += right;
    auto& seat = seats[t.seat];
    ++seat.first;
    seat.second += right;
    for (int i = 0; i < kQuestions; ++i) {
      const QuestionOutcome& q = t.questions[i];
      if (q.verdict != Verdict::Unanswered) ++questions[i].answered;
      if (q.verdict == Verdict::Wrong) ++questions[i].wrong;
      if (!q.clause.isEmpty() && (!clauseSeen[i].isValid() || t.ended >= clauseSeen[i])) {
        questions[i].clause = q.clause;
        // A ticket without a valid end time is recorded as the epoch start, so a later ticket with
        // a valid end time replaces its clause.
        clauseSeen[i] = t.ended.isValid() ? t.ended : QDateTime::fromSecsSinceEpoch(0);
      }
    }
  }
  // With no tickets the average stays 0 rather than dividing by zero.
  if (s.tickets > 0) s.averageRight = static_cast<double>(rightTotal) / s.tickets;
  for (int i = 0; i < kQuestions; ++i) {
    questions[i].number = i + 1;
    s.questions.push_back(questions[i]);
  }
  // The questions were pushed in number order, and a stable sort keeps that order among equal
  // shares. For example, questions 2 and 5, each wrong 1 of 4, stay as 2 then 5.
  std::stable_sort(s.questions.begin(), s.questions.end(), [](const Summary::Question& a, const Summary::Question& b) {
    return a.ShareWrong() > b.ShareWrong();
  });
  // Every seat entry was created by a ticket that incremented `first`, so the divisor is at least
  // 1.
  for (const auto& [name, counts] : seats)
    s.seats.push_back({name, counts.first, static_cast<double>(counts.second) / counts.first});
  return s;
}

QString SummaryText(const Summary& s) {
  QString out;
  out += QStringLiteral("Tickets: %1\n").arg(s.tickets);
  for (How how : kAllHows)
    out += QStringLiteral("  %1 %2\n").arg(HowName(how) + QLatin1Char(':'), -9).arg(s.byHow[HowIndex(how)], 4);
  out += QStringLiteral("Right answers on average: %1 of %2\n").arg(Average(s.averageRight)).arg(kQuestions);
  out += QStringLiteral("\nAnswered wrong, worst first:\n");
  for (const Summary::Question& q : s.questions)
    out += QStringLiteral("  %1  %2 of %3  %4\n")
               .arg(Percent(q.ShareWrong()), 4)
               .arg(q.wrong, 3)
               .arg(q.answered, 3)
               .arg(QuestionLabel(q));
  out += QStringLiteral("\nSeats:\n");
  for (const Summary::Seat& seat : s.seats)
    out += QStringLiteral("  %1  tickets %2  right on average %3\n")
               .arg(seat.seat, -20)
               .arg(seat.tickets, 4)
               .arg(Average(seat.averageRight));
  return out;
}

// Lines end in CR LF. The seat, both stamps and the version go through CsvCell; the other cells
// are added as produced.
QString CsvText(const std::vector<TicketRecord>& tickets) {
  QStringList header{QStringLiteral("seat"), QStringLiteral("started"), QStringLiteral("ended"),
                     QStringLiteral("how"),  QStringLiteral("right"),   QStringLiteral("wrong"),
                     QStringLiteral("time"), QStringLiteral("version")};
  // One verdict column per question, named q1 onward, matching the order of t.questions in each
  // row.
  for (int n = 1; n <= kQuestions; ++n) header << QStringLiteral("q%1").arg(n);
  QString out = header.join(QLatin1Char(',')) + QStringLiteral("\r\n");
  for (const TicketRecord& t : tickets) {
    QStringList row{CsvCell(t.seat),
                    CsvCell(Stamp(t.started)),
                    CsvCell(Stamp(t.ended)),
                    HowName(t.how),
                    QString::number(t.Count(Verdict::Right)),
                    QString::number(t.Count(Verdict::Wrong)),
                    MinSec(t.timeUsed),
                    CsvCell(t.version)};
    for (const QuestionOutcome& q : t.questions) row << VerdictName(q.verdict);
    out += row.join(QLatin1Char(',')) + QStringLiteral("\r\n");
  }
  return out;
}

QString HtmlPage(const Summary& s) {
  // Every text taken from tickets (labels and seat names) passes through this before it enters the
  // markup.
  const auto esc = [](const QString& text) { return text.toHtmlEscaped(); };
  QString page;
  page += QStringLiteral(
      "<!DOCTYPE html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
      "<title>Brimvale: results</title>\n<style>\n"
      "body{font-family:'Liberation Sans',Arial,sans-serif;margin:24px;color:#1d2a35;background:#fff}\n"
      "h1{font-size:22px;margin:0 0 8px}h2{font-size:18px;margin:24px 0 8px}\n"
      "table{border-collapse:collapse}td,th{border:1px solid #b8c4ce;padding:4px 10px;text-align:left}\n"
      "th{background:#e8eef3}td.n{text-align:right}\n"
      "</style></head><body>\n<h1>Brimvale: results</h1>\n");
  page += QStringLiteral("<p>Tickets: <b>%1</b>").arg(s.tickets);
  for (How how : kAllHows) page += QStringLiteral(" &middot; %1: %2").arg(HowName(how)).arg(s.byHow[HowIndex(how)]);
  page += QStringLiteral("<br>Right answers on average: <b>%1</b> of %2</p>\n")
              .arg(Average(s.averageRight))
              .arg(kQuestions);

  // The chart: one row per question, worst first: its label (the clause
  // in full where it fits) over a bar of its share of the width.
  constexpr int kBarWidth = 600, kRow = 46, kTop = 4, kMaxLabel = 120;
  // Each row is kRow tall with kTop of margin above and below. Ten questions give 4*2 + 46*10 =
  // 468. The extra 240 of width holds the percent text placed at kBarWidth + 8.
  const int height = kTop * 2 + kRow * static_cast<int>(s.questions.size());
  const int width = kBarWidth + 240;
  page += QStringLiteral("<h2>Answered wrong, per question</h2>\n");
  page += QStringLiteral(
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\" "
              "role=\"img\" aria-label=\"share answered wrong per question\" "
              "font-family=\"Liberation Sans, Arial, sans-serif\" font-size=\"13\">\n")
              .arg(width)
              .arg(height);
  int y = kTop;
  for (const Summary::Question& q : s.questions) {
    // Share scaled to the bar width: 0.25 gives a red bar 150 wide over the 600-wide grey track.
    const int bar = static_cast<int>(std::lround(q.ShareWrong() * kBarWidth));
    const QString full = QuestionLabel(q);
    // Long labels are cut to kMaxLabel - 1 characters plus an ellipsis, 120 characters in all. The
    // `<title>` below still carries the full label as the hover text.
    const QString label = full.size() > kMaxLabel ? full.left(kMaxLabel - 1) + QStringLiteral("\u2026") : full;
    page += QStringLiteral("<g><title>%1</title>\n").arg(esc(full));
    page += QStringLiteral("<text x=\"0\" y=\"%1\">%2</text>\n").arg(y + 14).arg(esc(label));
    page += QStringLiteral("<rect x=\"0\" y=\"%1\" width=\"%2\" height=\"18\" fill=\"#e8eef3\"/>\n")
                .arg(y + 20)
                .arg(kBarWidth);
    page +=
        QStringLiteral("<rect x=\"0\" y=\"%1\" width=\"%2\" height=\"18\" fill=\"#c8452f\"/>\n").arg(y + 20).arg(bar);
    page += QStringLiteral("<text x=\"%1\" y=\"%2\">%3 (%4 of %5)</text>\n")
                .arg(kBarWidth + 8)
                .arg(y + 34)
                .arg(Percent(q.ShareWrong()))
                .arg(q.wrong)
                .arg(q.answered);
    page += QStringLiteral("</g>\n");
    y += kRow;
  }
  page += QStringLiteral("</svg>\n");

  // Seat names are escaped; the counts and averages are numbers formatted here.
  page += QStringLiteral("<h2>Seats</h2>\n<table><tr><th>Seat</th><th>Tickets</th><th>Right on average</th></tr>\n");
  for (const Summary::Seat& seat : s.seats)
    page += QStringLiteral("<tr><td>%1</td><td class=\"n\">%2</td><td class=\"n\">%3</td></tr>\n")
                .arg(esc(seat.seat))
                .arg(seat.tickets)
                .arg(Average(seat.averageRight));
  page += QStringLiteral("</table>\n</body></html>\n");
  return page;
}

}  // namespace results
