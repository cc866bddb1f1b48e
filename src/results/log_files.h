#pragma once
// The tickets in log files as a syslog daemon writes and rotates them:
// plain, or compressed with gzip (syslog.2.gz). Only read, never written.
#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

#include "results/ticket_record.h"

namespace results {

struct LogReading {
  std::vector<TicketRecord> tickets;
  // "file: why" for a file that cannot be read, "file:line: why" for a
  // line that looks like a ticket's but cannot be read. Empty when all is
  // well.
  QStringList problems;
  // The result lines taken so far: a line that comes again (the log
  // service sent it twice after an outage; a copy carries the same time,
  // host, process and text) is the same ticket and counts once.
  QSet<QByteArray> seen;
};

// Appends the tickets and problems of one file; a result line already
// seen (in this file or an earlier one) is not taken again.
void ReadLogFile(const QString& path, const QDateTime& now, LogReading& into);

}  // namespace results
