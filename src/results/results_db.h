#pragma once
// The tickets kept on a seat: an SQLite database (the program's own
// SQLite, unencrypted), in WAL mode, one transaction per ticket, so that a
// power cut loses at most the ticket being written.
//
//   tickets(id, started, ended, how, time_used, seat, version)
//   answers(ticket, number, clause, chosen, right_position, verdict)
//
// Times are ISO 8601 with their offset from UTC; how and verdict are the
// names of ticket_record.h; chosen and right_position are NULL when
// unknown. Every value goes in through parameter binding.
#include <QString>
#include <memory>
#include <vector>

#include "results/ticket_record.h"

namespace results {

// $XDG_DATA_HOME/brimvale/results.sqlite, with ~/.local/share when the
// variable is unset, empty or not an absolute path.
QString ResultsFilePath();
// The same file of a user with this home folder, whose environment is not
// known here: the default place.
QString ResultsFilePathInHome(const QString& home);

// The trainer's side: one connection kept open for the run.
class ResultsWriter {
 public:
  // lockPatience: how long a store waits, in all, for another process's
  // lock before it counts the database as locked.
  explicit ResultsWriter(QString path, int lockPatienceMs = 1000);
  ~ResultsWriter();
  ResultsWriter(const ResultsWriter&) = delete;
  ResultsWriter& operator=(const ResultsWriter&) = delete;

  struct Outcome {
    bool stored = false;
    // Another program holds the database: nothing was changed, and the
    // same ticket may be stored later.
    bool locked = false;
    // One line for the system log: what went wrong, or what was set aside
    // (also when the ticket was then stored in the new file). Empty when
    // all went well.
    QString problem;
  };
  // Stores the ticket. A damaged database is set aside with its -wal and
  // -shm files under "<file>.unreadable-<UTC time>" (never over an earlier
  // one), a new one is begun and the ticket stored there. That happens at
  // most once per writer: should the new file fail as well, tickets are no
  // longer stored (and said so). A database still locked after the
  // patience is left as it is (locked): a file set aside under a live
  // holder would not stay aside, since the holder removes and rewrites
  // the -wal and -shm files by their names, which would then be the new
  // file's.
  Outcome Store(const TicketRecord& ticket);

 private:
  struct Connection;
  enum class Failure { None, Damaged, Locked, Other };
  Failure Open(QString& why);
  Failure Write(const TicketRecord& ticket, QString& why);
  QString SetAside();
  QString path_;
  int lockPatienceMs_;
  std::unique_ptr<Connection> db_;
  bool setAside_ = false;
  bool givenUp_ = false;
};

// brimvale-results' side. The database is never opened where it lies:
// it is copied (with its write-ahead log) into a private folder, checked
// for damage there and read from the copy, so that nothing is ever
// written beside it, whoever reads it.
struct DbReading {
  std::vector<TicketRecord> tickets;  // in the order kept
  QString problem;                    // empty when every ticket was read
};
DbReading ReadResultsDatabase(const QString& path);

}  // namespace results
