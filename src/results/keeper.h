#pragma once
// Keeps each ended ticket: its line in the system log and its rows in the
// seat's results database, both written on a thread of their own, so that
// nothing a learner waits for waits for a disk or a lock.
#include <QString>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "results/ticket_record.h"

namespace results {

class ResultsKeeper {
 public:
  // databasePath empty: the database is off ("Keep_Results" 0) and so is
  // the log line. seat and version are filled into every ticket. Tickets
  // that find the database locked by another program wait in memory and
  // are tried again every retryMs and with each new ticket.
  ResultsKeeper(QString databasePath, QString seat, QString version, int retryMs = 30000);
  // Stores what is still queued (the ticket a quit or a signal cut), then
  // returns; a ticket the lock still keeps out then is given up (its log
  // line was sent), with a line in the log.
  ~ResultsKeeper();
  ResultsKeeper(const ResultsKeeper&) = delete;
  ResultsKeeper& operator=(const ResultsKeeper&) = delete;

  // Returns at once.
  void Keep(TicketRecord ticket);
  // Waits until every ticket handed over so far has been logged and tried
  // (for tests).
  void Drain();

 private:
  void Run();
  QString path_, seat_, version_;
  int retryMs_;
  std::mutex mutex_;
  std::condition_variable wake_, drained_;
  std::deque<TicketRecord> queue_;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;
};

// The host name of this seat.
QString SeatName();

}  // namespace results
