// Where a seat keeps its tickets: stored one transaction each, read back
// without a byte written beside the file, and a damaged or locked file set
// aside for a new one.
#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>

#include "results/results_db.h"

using namespace results;

namespace {

// Builds a ticket that differs by seed. Example: for seed 1 it starts at 09:01 at UTC+3 (3 * 3600
// seconds), ends 600 seconds later and reports 101 as its time used.
TicketRecord Ticket(How how, int seed) {
  TicketRecord t;
  t.how = how;
  t.started = QDateTime(QDate(2026, 12, 14), QTime(9, seed % 60, 0), Qt::OffsetFromUTC, 3 * 3600);
  t.ended = t.started.addSecs(600);
  t.timeUsed = 100 + seed;
  t.seat = QStringLiteral("seat-%1").arg(seed);
  t.version = QStringLiteral("0.1");
  for (int i = 0; i < kQuestions; ++i) {
    QuestionOutcome& q = t.questions[i];
    // The verdict cycles with (i + seed) % 3. For seed 1 and question 0 that is 1, so the verdict
    // is Wrong, right is 1 + 1 = 2 and chosen is 5.
    q.verdict = (i + seed) % 3 == 0 ? Verdict::Right : (i + seed) % 3 == 1 ? Verdict::Wrong : Verdict::Unanswered;
    q.right = 1 + (i + seed) % 4;
    q.chosen = q.verdict == Verdict::Right ? q.right : q.verdict == Verdict::Wrong ? 5 : 0;
    // Question 3 gets a null clause. The others carry a quote and SQL text. Both must come back
    // equal to what was stored when compared against the readings.
    q.clause = i == 3 ? QString() : QStringLiteral("ПДД РФ, п. 24.%1'); DROP TABLE tickets; --").arg(i);
  }
  return t;
}

QByteArray Bytes(const QString& path) {
  QFile f(path);
  // A file that cannot be opened reads as empty. A vanished file then shows up as a byte
  // difference rather than a crash.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList Names(const QString& dir) { return QDir(dir).entryList(QDir::Files, QDir::Name); }

// The files set aside: the database itself, without its -wal and -shm.
QStringList SetAside(const QString& db) {
  // Only names ending in Z are kept. This drops the -wal and -shm copies that the pattern also
  // matches.
  return QDir(QFileInfo(db).absolutePath())
      .entryList({QStringLiteral("results.sqlite.unreadable-*")}, QDir::Files)
      .filter(QRegularExpression(QStringLiteral("Z$")));
}

struct Folder {
  QTemporaryDir dir;
  // dir is declared before db, so it already exists when db is built from it. The brimvale
  // subfolder is not created here; tests that damage the file first make it themselves.
  QString db = dir.filePath(QStringLiteral("brimvale/results.sqlite"));
};

}  // namespace

TEST(ResultsDatabase, TicketsComeBackAsStoredInWalMode) {
  Folder f;
  const std::vector<TicketRecord> kept{Ticket(How::Finished, 1), Ticket(How::Time, 2), Ticket(How::Left, 3),
                                       Ticket(How::Quit, 4)};
  {
    ResultsWriter writer(f.db);
    for (const TicketRecord& t : kept) {
      const auto outcome = writer.Store(t);
      EXPECT_TRUE(outcome.stored);
      EXPECT_TRUE(outcome.problem.isEmpty()) << outcome.problem.toStdString();
    }
    // Read while the writer still holds its connection.
    const DbReading reading = ReadResultsDatabase(f.db);
    EXPECT_TRUE(reading.problem.isEmpty()) << reading.problem.toStdString();
    EXPECT_EQ(reading.tickets, kept);
  }
  sqlite3* db = nullptr;
  // The journal mode is checked after the writer is gone, which shows that WAL is recorded in the
  // file itself and not just on the writer's connection.
  ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(f.db).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
  sqlite3_finalize(st);
  sqlite3_close(db);
}

TEST(ResultsDatabase, ReadingWritesNothingBesideTheFile) {
  Folder f;
  ResultsWriter writer(f.db);
  ASSERT_TRUE(writer.Store(Ticket(How::Finished, 1)).stored);
  const QString folder = QFileInfo(f.db).absolutePath();
  // Snapshot both the folder's file list and every file's bytes. Reading must neither create
  // companions such as -wal or -shm nor change the existing ones.
  const QStringList names = Names(folder);
  std::vector<QByteArray> before;
  for (const QString& n : names) before.push_back(Bytes(folder + QLatin1Char('/') + n));
  ASSERT_EQ(ReadResultsDatabase(f.db).tickets.size(), 1u);
  EXPECT_EQ(Names(folder), names);
  for (size_t i = 0; i < before.size(); ++i)
    EXPECT_EQ(Bytes(folder + QLatin1Char('/') + names[i]), before[i]) << names[i].toStdString();
}

TEST(ResultsDatabase, DamagedFileIsSetAsideOnceAndANewOneBegun) {
  struct Case {
    const char* name;
    std::function<void(const QString&)> damage;
  } cases[] = {
      {"not a database",
       [](const QString& path) {
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         // 8192 bytes of 'x' carry no database header at all.
         file.write(QByteArray(8192, 'x'));
       }},
      {"pages overwritten",
       [](const QString& path) {
         {
           ResultsWriter w(path);
           // 40 tickets make the file grow past three 4096-byte blocks. The overwrite at 4196 then
           // lands inside existing data instead of extending the file.
           for (int i = 0; i < 40; ++i) ASSERT_TRUE(w.Store(Ticket(How::Finished, i)).stored);
         }
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::ReadWrite));
         ASSERT_GT(file.size(), 4096 * 3);
         file.seek(4096 + 100);
         file.write(QByteArray(3000, '\x5a'));
       }},
  };
  for (const Case& c : cases) {
    Folder f;
    QDir().mkpath(QFileInfo(f.db).absolutePath());
    c.damage(f.db);
    const QByteArray damaged = Bytes(f.db);
    // A damaged file is reported as a problem to the reader.
    EXPECT_FALSE(ReadResultsDatabase(f.db).problem.isEmpty()) << c.name;
    ResultsWriter writer(f.db);
    const auto first = writer.Store(Ticket(How::Left, 1));
    EXPECT_TRUE(first.stored) << c.name;
    // Only the first store after the damage reports it. The second store's empty problem shows the
    // file is set aside just once.
    EXPECT_TRUE(first.problem.contains(QStringLiteral("damaged"))) << first.problem.toStdString();
    EXPECT_TRUE(first.problem.contains(QStringLiteral("set aside"))) << first.problem.toStdString();
    const auto second = writer.Store(Ticket(How::Quit, 2));
    EXPECT_TRUE(second.stored);
    EXPECT_TRUE(second.problem.isEmpty());
    const QStringList aside = SetAside(f.db);
    ASSERT_EQ(aside.size(), 1) << c.name;
    // The set-aside copy must be byte for byte the damaged file, so nothing is lost.
    EXPECT_EQ(Bytes(QFileInfo(f.db).absolutePath() + QLatin1Char('/') + aside[0]), damaged) << c.name;
    const DbReading reading = ReadResultsDatabase(f.db);
    EXPECT_TRUE(reading.problem.isEmpty()) << reading.problem.toStdString();
    EXPECT_EQ(reading.tickets.size(), 2u) << c.name;
  }
}

// Another program's write transaction that does not end: the ticket is
// refused after the short patience and may come again, and the file stays
// where it is. Set aside under its holder, it would lose the tickets
// stored after it: the holder's close removes the -wal file by its name.
TEST(ResultsDatabase, LockedFileIsLeftAloneAndTheTicketMayComeAgain) {
  Folder f;
  {
    ResultsWriter w(f.db);
    ASSERT_TRUE(w.Store(Ticket(How::Finished, 1)).stored);
  }
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(f.db).constData(), &holder, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock, and a DELETE matching no row keeps the transaction open
  // without changing anything.
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE; DELETE FROM answers WHERE 0;", nullptr, nullptr, nullptr),
            SQLITE_OK);

  // 100 is passed as the writer's patience, so the refusal comes quickly.
  ResultsWriter writer(f.db, 100);
  const auto refused = writer.Store(Ticket(How::Time, 2));
  EXPECT_FALSE(refused.stored);
  EXPECT_TRUE(refused.locked);
  EXPECT_TRUE(refused.problem.contains(QStringLiteral("locked"))) << refused.problem.toStdString();
  // A locked file is not damage, so nothing may be set aside.
  EXPECT_TRUE(SetAside(f.db).isEmpty());

  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  // The same writer, without being rebuilt, must store the refused ticket once the lock is gone.
  const auto stored = writer.Store(Ticket(How::Time, 2));
  EXPECT_TRUE(stored.stored);
  EXPECT_TRUE(stored.problem.isEmpty());
  const DbReading reading = ReadResultsDatabase(f.db);
  ASSERT_EQ(reading.tickets.size(), 2u) << reading.problem.toStdString();
  // The retried ticket lands after the one stored before the lock.
  EXPECT_EQ(reading.tickets[1].how, How::Time);
}

TEST(ResultsDatabase, MissingOrForeignFileIsAProblemToRead) {
  Folder f;
  // The folder does not exist yet, so the reader has no file to open.
  EXPECT_TRUE(ReadResultsDatabase(f.db).problem.contains(QStringLiteral("no such database")));
  QDir().mkpath(QFileInfo(f.db).absolutePath());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(f.db).constData(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE other(x)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  // A valid SQLite file without the expected tables is rejected with its own message.
  EXPECT_TRUE(ReadResultsDatabase(f.db).problem.contains(QStringLiteral("not a results database")));
}
