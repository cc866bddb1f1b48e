#pragma once
// The ticket's line in the system log, and reading such lines back from
// the files a syslog daemon writes. The line is the program's text after
// the ident:
//
//   result: how=finished right=7 wrong=2 time=12:34 version=0.1
//     started=2026-12-14T09:10:00+03:00 answers=1+,2-,3+,4.,...,10+
//     clauses=<clause 1>|<clause 2>|...|<clause 10>
//
// (one line). answers names each question with its verdict: '+' right,
// '-' wrong, '.' not answered. In version and the clauses the bytes that
// would split the line or its fields (controls, space, '%', ',', '=', '|')
// are percent-encoded; other UTF-8 stays as it is.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "results/ticket_record.h"

namespace results {

// The text of the log line, at most maxBytes of UTF-8: when the clauses do
// not fit, the longest are shortened first (the other fields always fit).
inline constexpr int kResultTextLimit = 900;
QString ResultLogText(const TicketRecord& record, int maxBytes = kResultTextLimit);

// One line of a log file.
struct LogLine {
  enum class Kind {
    Other,   // not a ticket of this program: another program's line, anything else
    Result,  // a ticket: record holds it
    Bad,     // looks like a ticket's line but cannot be read: problem says why
  };
  Kind kind = Kind::Other;
  TicketRecord record;
  QString problem;
};

// Reads a line as rsyslog writes it, in either of its formats:
//   RFC 3339:     2026-12-14T09:10:00.000000+03:00 seat-a brimvale[123]: result: ...
//   traditional:  Dec 14 09:10:00 seat-a brimvale[123]: result: ...
// The seat is the line's host name; the end is the line's time (a
// traditional line has no year: it is the year of now, or the one before
// when that would put the line more than a day after now, in local time).
// The start is the started field, or the end when the line has none.
LogLine ParseLogLine(const QByteArray& line, const QDateTime& now);

// The fields of a result line's text (after "result:"); problem set when
// they cannot be read. end and seat come from outside the text.
LogLine ParseResultFields(const QString& fields, const QDateTime& end, const QString& seat);

}  // namespace results
