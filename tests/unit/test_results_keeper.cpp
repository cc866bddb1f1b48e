// The trainer's keeper: every ticket handed over, however it ended, becomes
// one result line in the system log and one ticket in the database, with
// the seat and version filled in; turned off, neither.
#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>

#include "results/keeper.h"
#include "results/results_db.h"

using namespace results;

namespace {

// A datagram socket standing in for /dev/log.
struct LogSocket {
  QTemporaryDir dir;
  QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("log.sock")));
  // The members are initialised in declaration order, so path already exists when the constructor
  // binds fd to it.
  int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  LogSocket() {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.constData());
    // Setting the variable routes the program's log lines to this socket for as long as the object
    // lives.
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::setenv("BRIMVALE_LOG_SOCKET", path.constData(), 1);
  }
  ~LogSocket() {
    ::unsetenv("BRIMVALE_LOG_SOCKET");
    ::close(fd);
  }
  QList<QByteArray> Lines() {
    QList<QByteArray> out;
    char buf[4096];
    // Each datagram is one log line. MSG_DONTWAIT makes recv return -1 once the queue is empty,
    // which ends the loop.
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT)) > 0;) out << QByteArray(buf, n);
    return out;
  }
};

// One right and one wrong answer with 60 seconds used. The log line must read right=1 wrong=1
// time=01:00.
TicketRecord Ended(How how) {
  TicketRecord t;
  t.how = how;
  t.started = QDateTime::currentDateTime();
  t.ended = t.started.addSecs(60);
  t.timeUsed = 60;
  t.questions[0] = {2, 2, Verdict::Right, QStringLiteral("ПДД РФ, п. 24.2")};
  t.questions[1] = {1, 3, Verdict::Wrong, QString()};
  return t;
}

}  // namespace

TEST(ResultsKeeper, EachEndIsOneLogLineAndOneStoredTicket) {
  LogSocket log;
  QTemporaryDir data;
  const QString db = data.filePath(QStringLiteral("brimvale/results.sqlite"));
  {
    ResultsKeeper keeper(db, QStringLiteral("seat-7"), QStringLiteral("0.1"));
    for (How how : kAllHows) keeper.Keep(Ended(how));
    // Lines are read only after Drain, so all four handed-over tickets have been logged.
    keeper.Drain();
    const QList<QByteArray> lines = log.Lines();
    ASSERT_EQ(lines.size(), 4);
    for (int i = 0; i < 4; ++i) {
      // The lines are expected in the order of kAllHows, the order Keep was called.
      EXPECT_TRUE(lines[i].contains(" brimvale[")) << lines[i].constData();
      EXPECT_TRUE(lines[i].contains("]: result: how=" + HowName(kAllHows[i]).toUtf8() +
                                    " right=1 wrong=1 time=01:00 version=0.1"))
          << lines[i].constData();
    }
  }
  // The database is read after the keeper is destroyed.
  const DbReading reading = ReadResultsDatabase(db);
  ASSERT_EQ(reading.tickets.size(), 4u) << reading.problem.toStdString();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(reading.tickets[i].how, kAllHows[i]);
    EXPECT_EQ(reading.tickets[i].seat, QStringLiteral("seat-7"));
    EXPECT_EQ(reading.tickets[i].questions[0].clause, QStringLiteral("ПДД РФ, п. 24.2"));
  }
}

TEST(ResultsKeeper, WhatIsQueuedAtTheEndIsStillKept) {
  QTemporaryDir data;
  const QString db = data.filePath(QStringLiteral("results.sqlite"));
  {
    ResultsKeeper keeper(db, QStringLiteral("seat"), QStringLiteral("0.1"));
    // There is no Drain here, so the destructor alone must store all 20 queued tickets.
    for (int i = 0; i < 20; ++i) keeper.Keep(Ended(How::Quit));
  }
  EXPECT_EQ(ReadResultsDatabase(db).tickets.size(), 20u);
}

// A database another program keeps locked: the trainer's tickets wait in
// memory and are stored once it is free, each once, with one line in the
// log for the lock.
TEST(ResultsKeeper, TicketsWaitOutALockAndAreStoredAfterIt) {
  LogSocket log;
  QTemporaryDir data;
  const QString db = data.filePath(QStringLiteral("results.sqlite"));
  {
    ResultsKeeper first(db, QStringLiteral("seat"), QStringLiteral("0.1"));
    // The first keeper creates the database holding one ticket, and logs one result line.
    first.Keep(Ended(How::Finished));
  }
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(db).constData(), &holder, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE; DELETE FROM answers WHERE 0;", nullptr, nullptr, nullptr),
            SQLITE_OK);
  {
    // 100 is passed as this keeper's patience, so each try against the lock fails quickly.
    ResultsKeeper keeper(db, QStringLiteral("seat"), QStringLiteral("0.1"), 100);
    keeper.Keep(Ended(How::Left));
    keeper.Keep(Ended(How::Quit));
    keeper.Drain();
    // Both tickets are still only in memory while the holder's transaction lasts.
    EXPECT_EQ(ReadResultsDatabase(db).tickets.size(), 1u);
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    // Tried again within its retry time: wait for it (ceiling 20 s).
    for (int i = 0; i < 200 && ReadResultsDatabase(db).tickets.size() < 3; ++i) QThread::msleep(100);
  }
  const DbReading reading = ReadResultsDatabase(db);
  ASSERT_EQ(reading.tickets.size(), 3u) << reading.problem.toStdString();
  EXPECT_EQ(reading.tickets[1].how, How::Left);
  EXPECT_EQ(reading.tickets[2].how, How::Quit);
  int lockLines = 0, resultLines = 0;
  for (const QByteArray& line : log.Lines()) {
    lockLines += line.contains("is locked by another program") ? 1 : 0;
    resultLines += line.contains("]: result: ") ? 1 : 0;
  }
  // Two tickets met the lock, yet only one lock line is allowed.
  EXPECT_EQ(lockLines, 1);
  // Three result lines cover the first keeper's ticket and the two that waited.
  EXPECT_EQ(resultLines, 3);
}

TEST(ResultsKeeper, TurnedOffKeepsNothing) {
  LogSocket log;
  QTemporaryDir data;
  {
    // An empty database path turns the keeper off.
    ResultsKeeper keeper(QString(), QStringLiteral("seat"), QStringLiteral("0.1"));
    keeper.Keep(Ended(How::Finished));
    keeper.Drain();
  }
  EXPECT_TRUE(log.Lines().isEmpty());
  // Nothing may appear in the data folder, neither a database nor its companions.
  EXPECT_TRUE(QDir(data.path()).isEmpty());
}
