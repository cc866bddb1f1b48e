/*
 * Keeps tickets in an SQLite file and reads them back. ResultsWriter::Store opens the file on
 * first use, turning on WAL, creating the schema, running a quick check and setting user_version.
 * It then writes each ticket in one immediate transaction. Store retries lock conflicts in 20 ms
 * steps until its patience runs out. It sets a damaged file aside at most once per writer and then
 * starts a new file, and after a second failure it stops keeping tickets. ReadResultsDatabase
 * never opens the file in place: SteadyCopy copies it and its -wal while both stay unchanged, and
 * the copy is checked and read by ReadTickets and ReadAnswers.
 */
#include "results/results_db.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <cstring>

#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC 1
#endif
#include <sqlcipher/sqlite3.h>

namespace results {
namespace {

constexpr int kSchemaVersion = 1;

// IF NOT EXISTS lets every open run this on an existing file without touching its rows. The CHECKs
// reject any how or verdict name outside these. The primary key on (ticket, number) allows one
// answer row per question of a ticket.
const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS tickets("
    " id INTEGER PRIMARY KEY,"
    " started TEXT NOT NULL,"
    " ended TEXT NOT NULL,"
    " how TEXT NOT NULL CHECK (how IN ('finished','time','left','quit')),"
    " time_used INTEGER NOT NULL,"
    " seat TEXT NOT NULL,"
    " version TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS answers("
    " ticket INTEGER NOT NULL REFERENCES tickets(id),"
    " number INTEGER NOT NULL CHECK (number BETWEEN 1 AND 10),"
    " clause TEXT NOT NULL,"
    " chosen INTEGER,"
    " right_position INTEGER,"
    " verdict TEXT NOT NULL CHECK (verdict IN ('right','wrong','unanswered')),"
    " PRIMARY KEY (ticket, number));";

QString Stamp(const QDateTime& t) { return t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODate); }

// Extended result codes carry the primary code in their low 8 bits, so a variant such as a
// busy-snapshot code still counts as a lock.
bool IsDamage(int rc) { return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB; }
bool IsLock(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

// An unset, empty or relative XDG_DATA_HOME falls back to ~/.local/share.
QString DataHome() {
  QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
  if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return xdg;
  return QDir::homePath() + QStringLiteral("/.local/share");
}

// A statement that finalizes itself.
struct Statement {
  sqlite3_stmt* st = nullptr;
  ~Statement() {
    if (st) sqlite3_finalize(st);
  }
};

// SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because `utf8` is destroyed
// when this function returns.
void BindText(sqlite3_stmt* st, int i, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  sqlite3_bind_text(st, i, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}
// Positions of 0 or below are stored as NULL, meaning unknown. Reading a NULL back with
// sqlite3_column_int gives 0 again.
void BindPosition(sqlite3_stmt* st, int i, int position) {
  if (position > 0)
    sqlite3_bind_int(st, i, position);
  else
    sqlite3_bind_null(st, i);
}
// A NULL column gives a null QString. The byte count is used instead of stopping at the first zero
// byte.
QString ColumnText(sqlite3_stmt* st, int i) {
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
  return t ? QString::fromUtf8(t, sqlite3_column_bytes(st, i)) : QString();
}

}  // namespace

QString ResultsFilePath() { return DataHome() + QStringLiteral("/brimvale/results.sqlite"); }

QString ResultsFilePathInHome(const QString& home) {
  return home + QStringLiteral("/.local/share/brimvale/results.sqlite");
}

struct ResultsWriter::Connection {
  sqlite3* db = nullptr;
  ~Connection() {
    if (db) sqlite3_close_v2(db);
  }
  int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
  QString Error() const { return QString::fromUtf8(sqlite3_errmsg(db)); }
};

ResultsWriter::ResultsWriter(QString path, int lockPatienceMs)
    : path_(std::move(path)), lockPatienceMs_(lockPatienceMs) {}
ResultsWriter::~ResultsWriter() = default;

// Any earlier connection is dropped first, so a failure leaves db_ empty and the next Store opens
// again. The new connection is kept only if every step succeeds.
ResultsWriter::Failure ResultsWriter::Open(QString& why) {
  db_.reset();
  QDir().mkpath(QFileInfo(path_).absolutePath());
  auto c = std::make_unique<Connection>();
  // A plain file name, never a URI.
  int rc = sqlite3_open_v2(QFile::encodeName(path_).constData(), &c->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           nullptr);
  if (rc != SQLITE_OK) {
    // A null handle after a failed open is taken as an allocation failure, so no SQLite message is
    // available.
    why = c->db ? c->Error() : QStringLiteral("out of memory");
    return IsDamage(rc) ? Failure::Damaged : Failure::Other;
  }
  // Each wait is short; the store's patience bounds them all.
  sqlite3_busy_timeout(c->db, 20);
  // Maps an SQLite code to this writer's three failure kinds and takes the connection's message as
  // the reason.
  const auto failed = [&](int code) {
    why = c->Error();
    return IsDamage(code) ? Failure::Damaged : IsLock(code) ? Failure::Locked : Failure::Other;
  };
  if ((rc = c->Exec("PRAGMA journal_mode=WAL")) != SQLITE_OK) return failed(rc);
  if ((rc = c->Exec("PRAGMA synchronous=FULL")) != SQLITE_OK) return failed(rc);
  if ((rc = c->Exec(kSchema)) != SQLITE_OK) return failed(rc);
  {
    Statement check;
    // The first result row of quick_check is "ok" on a sound file. Anything else is reported as
    // damage with that text.
    rc = sqlite3_prepare_v2(c->db, "PRAGMA quick_check", -1, &check.st, nullptr);
    if (rc != SQLITE_OK) return failed(rc);
    rc = sqlite3_step(check.st);
    if (rc != SQLITE_ROW) return failed(rc);
    QString verdict = ColumnText(check.st, 0);
    if (verdict != QLatin1String("ok")) {
      why = QStringLiteral("damaged: ") + verdict;
      return Failure::Damaged;
    }
  }
  const QByteArray version = "PRAGMA user_version=" + QByteArray::number(kSchemaVersion);
  if ((rc = c->Exec(version.constData())) != SQLITE_OK) return failed(rc);
  db_ = std::move(c);
  return Failure::None;
}

// Needs an open connection in db_; Store calls this only after Open succeeded. Any failure rolls
// the transaction back, so a ticket is kept whole or not at all.
ResultsWriter::Failure ResultsWriter::Write(const TicketRecord& t, QString& why) {
  Connection& c = *db_;
  const auto failed = [&](int code) {
    why = c.Error();
    c.Exec("ROLLBACK");
    return IsDamage(code) ? Failure::Damaged : IsLock(code) ? Failure::Locked : Failure::Other;
  };
  // IMMEDIATE takes the write lock at the start, so a conflict with another process shows up here,
  // before any row is inserted.
  int rc = c.Exec("BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return failed(rc);
  Statement ticket;
  rc = sqlite3_prepare_v2(c.db,
                          "INSERT INTO tickets(started, ended, how, time_used, seat, version) VALUES (?,?,?,?,?,?)", -1,
                          &ticket.st, nullptr);
  if (rc != SQLITE_OK) return failed(rc);
  BindText(ticket.st, 1, Stamp(t.started));
  BindText(ticket.st, 2, Stamp(t.ended));
  BindText(ticket.st, 3, HowName(t.how));
  sqlite3_bind_int(ticket.st, 4, t.timeUsed);
  BindText(ticket.st, 5, t.seat);
  BindText(ticket.st, 6, t.version);
  if ((rc = sqlite3_step(ticket.st)) != SQLITE_DONE) return failed(rc);
  // The ticket row's id links the answer rows to it.
  const sqlite3_int64 id = sqlite3_last_insert_rowid(c.db);
  Statement answer;
  rc = sqlite3_prepare_v2(c.db,
                          "INSERT INTO answers(ticket, number, clause, chosen, right_position, verdict) "
                          "VALUES (?,?,?,?,?,?)",
                          -1, &answer.st, nullptr);
  if (rc != SQLITE_OK) return failed(rc);
  for (int n = 1; n <= kQuestions; ++n) {
    const QuestionOutcome& q = t.questions[n - 1];
    // One prepared statement serves every question: it is reset and every parameter is bound again
    // each time.
    sqlite3_reset(answer.st);
    sqlite3_bind_int64(answer.st, 1, id);
    sqlite3_bind_int(answer.st, 2, n);
    BindText(answer.st, 3, q.clause);
    BindPosition(answer.st, 4, q.chosen);
    BindPosition(answer.st, 5, q.right);
    BindText(answer.st, 6, VerdictName(q.verdict));
    if ((rc = sqlite3_step(answer.st)) != SQLITE_DONE) return failed(rc);
  }
  if ((rc = c.Exec("COMMIT")) != SQLITE_OK) return failed(rc);
  return Failure::None;
}

// Closes the connection before moving the files. Returns the new name, or a message if the main
// file could not be moved; Store puts either into its problem text.
QString ResultsWriter::SetAside() {
  db_.reset();
  const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
  QString aside = path_ + QStringLiteral(".unreadable-") + stamp;
  // Appends -1, -2 and so on to the name until neither it nor its -wal exists, so an earlier
  // set-aside file is never overwritten.
  for (int i = 1; QFileInfo::exists(aside) || QFileInfo::exists(aside + QStringLiteral("-wal")); ++i)
    aside = path_ + QStringLiteral(".unreadable-") + stamp + QStringLiteral("-%1").arg(i);
  // The log and the shared-memory index belong to the file they were
  // written for: they go with it, or the new file would take them in.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    const QString from = path_ + QLatin1String(suffix);
    if (QFileInfo::exists(from))
      ::rename(QFile::encodeName(from).constData(), QFile::encodeName(aside + QLatin1String(suffix)).constData());
  }
  if (::rename(QFile::encodeName(path_).constData(), QFile::encodeName(aside).constData()) != 0)
    return QStringLiteral("cannot be set aside: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
  return aside;
}

// After the writer has given up, returns at once with stored false and an empty problem. One timer
// limits the total time spent on lock retries, and it restarts after a set-aside so the new file
// gets the full patience.
ResultsWriter::Outcome ResultsWriter::Store(const TicketRecord& ticket) {
  Outcome out;
  if (givenUp_) return out;
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    QString why;
    Failure f = db_ ? Failure::None : Open(why);
    if (f == Failure::None) f = Write(ticket, why);
    if (f == Failure::None) {
      out.stored = true;
      return out;
    }
    if (f == Failure::Locked) {
      // Retries every 20 ms. With a patience of 1000, that is about fifty tries before the
      // database is reported as locked.
      if (waited.elapsed() < lockPatienceMs_) {
        QThread::msleep(20);
        continue;
      }
      db_.reset();
      out.locked = true;
      out.problem =
          QStringLiteral("results database %1 is locked by another program (%2): tickets wait until it is free")
              .arg(path_, why);
      return out;
    }
    // Other failures lose only this ticket, and the next Store opens again. A failure after a
    // set-aside, of any kind but a lock, stops keeping tickets for the rest of the run.
    if (f == Failure::Other || setAside_) {
      db_.reset();
      if (setAside_) givenUp_ = true;
      // Joins with "; " onto a set-aside message from earlier in this same call.
      out.problem = (out.problem.isEmpty() ? QString() : out.problem + QStringLiteral("; ")) +
                    QStringLiteral("results not kept in %1: %2").arg(path_, why);
      if (givenUp_) out.problem += QStringLiteral(" (no more tickets are kept in this run)");
      return out;
    }
    // Damaged: once.
    setAside_ = true;
    // The loop then opens a new file at the same path, and the ticket is written there. On success
    // the outcome has stored set and keeps the set-aside message as its problem.
    const QString aside = SetAside();
    out.problem =
        QStringLiteral("results database %1 damaged (%2): set aside as %3, a new one begun").arg(path_, why, aside);
    waited.restart();
  }
}

namespace {

// Copies a file by its open descriptor; false on any error. Nothing is
// written to the source.
bool CopyFile(const QString& from, const QString& to, QString& why) {
  // The destination is opened write-only, which truncates any earlier copy.
  QFile in(from);
  if (!in.open(QIODevice::ReadOnly)) {
    why = in.errorString();
    return false;
  }
  QFile out(to);
  if (!out.open(QIODevice::WriteOnly)) {
    why = out.errorString();
    return false;
  }
  char buffer[65536];
  for (;;) {
    const qint64 n = in.read(buffer, sizeof buffer);
    if (n < 0) {
      why = in.errorString();
      return false;
    }
    if (n == 0) break;
    if (out.write(buffer, n) != n) {
      why = out.errorString();
      return false;
    }
  }
  return true;
}

// What counts as a change: existence, size and modification time in nanoseconds. A missing or
// unreadable file gives the all-default state, so it equals only another missing one.
struct FileState {
  bool exists = false;
  qint64 size = 0;
  qint64 mtimeNs = 0;
  bool operator==(const FileState&) const = default;
};
FileState StateOf(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
  return {true, static_cast<qint64>(st.st_size),
          static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

}  // namespace

namespace {

// A copy of the database (and its write-ahead log) at `copy`, made while
// neither file changed, since the trainer may write meanwhile; the problem,
// or an empty text.
QString SteadyCopy(const QString& path, const QString& copy) {
  // Up to 20 attempts 50 ms apart. Each attempt first removes the previous attempt's copies. The
  // -wal is copied only if it existed in the first snapshot. The copy is accepted when both states
  // are unchanged after copying.
  for (int attempt = 0; attempt < 20; ++attempt) {
    QFile::remove(copy);
    QFile::remove(copy + QStringLiteral("-wal"));
    const FileState db0 = StateOf(path), wal0 = StateOf(path + QStringLiteral("-wal"));
    QString why;
    if (!CopyFile(path, copy, why) ||
        (wal0.exists && !CopyFile(path + QStringLiteral("-wal"), copy + QStringLiteral("-wal"), why)))
      return QStringLiteral("%1: cannot be read: %2").arg(path, why);
    if (StateOf(path) == db0 && StateOf(path + QStringLiteral("-wal")) == wal0) return QString();
    QThread::msleep(50);
  }
  return QStringLiteral("%1: changes all the time; try again").arg(path);
}

QString LastError(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

// The ten answers of ticket `id` into `t`; why they cannot be read, or an
// empty text.
QString ReadAnswers(sqlite3* db, Statement& answers, sqlite3_int64 id, TicketRecord& t) {
  // The same statement is reused for every ticket, so it is reset and rebound each time.
  sqlite3_reset(answers.st);
  sqlite3_bind_int64(answers.st, 1, id);
  int count = 0;
  int rc;
  while ((rc = sqlite3_step(answers.st)) == SQLITE_ROW) {
    const int n = sqlite3_column_int(answers.st, 0);
    const auto verdict = VerdictFromName(ColumnText(answers.st, 4));
    // An answer numbered outside 1..kQuestions, or with an unknown verdict name, makes the whole
    // reading fail.
    if (n < 1 || n > kQuestions || !verdict) return QStringLiteral("ticket %1 cannot be read").arg(id);
    QuestionOutcome& q = t.questions[n - 1];
    q.clause = ColumnText(answers.st, 1);
    q.chosen = sqlite3_column_int(answers.st, 2);
    q.right = sqlite3_column_int(answers.st, 3);
    q.verdict = *verdict;
    ++count;
  }
  if (rc != SQLITE_DONE) return LastError(db);
  // Each question must have exactly one row; any other count means the ticket is incomplete.
  if (count != kQuestions) return QStringLiteral("ticket %1 has %2 answers, not ten").arg(id).arg(count);
  return QString();
}

// Every ticket of an open database, checked first; why the database is
// damaged, or an empty text.
QString ReadTickets(sqlite3* db, std::vector<TicketRecord>& out) {
  {
    Statement check;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check.st, nullptr) != SQLITE_OK) return LastError(db);
    if (sqlite3_step(check.st) != SQLITE_ROW) return LastError(db);
    QString verdict = ColumnText(check.st, 0);
    // The quick_check text itself becomes the reason given to the reader.
    if (verdict != QLatin1String("ok")) return verdict;
  }
  Statement tickets;
  // Ordering by id returns tickets in the order they were written.
  if (sqlite3_prepare_v2(db, "SELECT id, started, ended, how, time_used, seat, version FROM tickets ORDER BY id", -1,
                         &tickets.st, nullptr) != SQLITE_OK)
    return LastError(db);
  Statement answers;
  if (sqlite3_prepare_v2(db,
                         "SELECT number, clause, chosen, right_position, verdict FROM answers WHERE ticket = ? "
                         "ORDER BY number",
                         -1, &answers.st, nullptr) != SQLITE_OK)
    return LastError(db);
  int rc;
  while ((rc = sqlite3_step(tickets.st)) == SQLITE_ROW) {
    const sqlite3_int64 id = sqlite3_column_int64(tickets.st, 0);
    TicketRecord t;
    t.started = QDateTime::fromString(ColumnText(tickets.st, 1), Qt::ISODate);
    t.ended = QDateTime::fromString(ColumnText(tickets.st, 2), Qt::ISODate);
    const auto how = HowFromName(ColumnText(tickets.st, 3));
    t.timeUsed = sqlite3_column_int(tickets.st, 4);
    t.seat = ColumnText(tickets.st, 5);
    t.version = ColumnText(tickets.st, 6);
    // An unknown how, or a stamp that does not parse, stops the reading with this ticket's id.
    if (!how || !t.started.isValid() || !t.ended.isValid()) return QStringLiteral("ticket %1 cannot be read").arg(id);
    t.how = *how;
    QString why = ReadAnswers(db, answers, id, t);
    if (!why.isEmpty()) return why;
    out.push_back(std::move(t));
  }
  if (rc != SQLITE_DONE) return LastError(db);
  return QString();
}

}  // namespace

// A missing path and a path that is not a regular file are reported before anything is copied.
DbReading ReadResultsDatabase(const QString& path) {
  DbReading out;
  QFileInfo info(path);
  if (!info.exists()) {
    out.problem = QStringLiteral("%1: no such database (no ticket kept there yet?)").arg(path);
    return out;
  }
  if (!info.isFile()) {
    out.problem = QStringLiteral("%1: not a database file").arg(path);
    return out;
  }
  // The copy lives in a fresh temporary folder that is deleted when this function returns.
  QTemporaryDir dir;
  if (!dir.isValid()) {
    out.problem = QStringLiteral("no private folder for a copy of %1: %2").arg(path, dir.errorString());
    return out;
  }
  const QString copy = dir.filePath(QStringLiteral("results.sqlite"));
  out.problem = SteadyCopy(path, copy);
  if (!out.problem.isEmpty()) return out;

  sqlite3* db = nullptr;
  // Opens only the copy, without the create flag, so a missing copy is an error instead of a new
  // empty file.
  const int rc = sqlite3_open_v2(QFile::encodeName(copy).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  // Declared after `dir`, so the connection is closed before the temporary folder is removed.
  const auto close = qScopeGuard([&db] { sqlite3_close_v2(db); });
  const QString why = rc != SQLITE_OK ? LastError(db) : ReadTickets(db, out.tickets);
  if (!why.isEmpty()) {
    // Any failure discards the tickets read so far, so the result is either every ticket or none,
    // together with the reason.
    out.tickets.clear();
    out.problem = QStringLiteral("%1: damaged or not a results database: %2").arg(path, why);
  }
  return out;
}

}  // namespace results
