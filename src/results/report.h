#pragma once
// What the teacher reads of many kept tickets: the summary, one CSV row
// per ticket, and one self-contained HTML page. Pure logic, Qt Core only.
#include <QString>
#include <array>
#include <vector>

#include "results/ticket_record.h"

namespace results {

struct Summary {
  int tickets = 0;
  std::array<int, kAllHows.size()> byHow{};  // in kAllHows order
  double averageRight = 0;                   // over every ticket, however it ended

  struct Question {
    int number = 0;
    QString clause;    // the latest non-empty clause seen for it
    int answered = 0;  // tickets in which it was answered, right or wrong
    int wrong = 0;
    double ShareWrong() const { return answered == 0 ? 0.0 : static_cast<double>(wrong) / answered; }
  };
  // Worst first: the larger share answered wrong, then the lower number.
  std::vector<Question> questions;

  struct Seat {
    QString seat;
    int tickets = 0;
    double averageRight = 0;
  };
  std::vector<Seat> seats;  // by name
};

Summary Summarize(const std::vector<TicketRecord>& tickets);

// The summary as plain text for the terminal.
QString SummaryText(const Summary& summary);

// One row per ticket after a header: seat, started, ended, how, right,
// wrong, time, version, q1..q10 (the verdict names). RFC 4180 quoting; a
// cell that a spreadsheet would take for a formula gets a leading "'".
QString CsvText(const std::vector<TicketRecord>& tickets);

// One HTML page that needs nothing else (inline style and SVG, no script,
// a policy that loads nothing): the counts, a bar chart of the share
// answered wrong per question with its clause, and the per-seat table.
QString HtmlPage(const Summary& summary);

}  // namespace results
