// The operator's log lines: what reaches a socket standing in for /dev/log,
// in the form syslog(3) gives them, and where the lines may be sent.
#include <gtest/gtest.h>
#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <cstdlib>

#include "platform/system_log.h"

namespace {

using platform::LogPriority;

// A socket bound in a folder of its own, named by BRIMVALE_LOG_SOCKET for
// the test's length.
class LogSocket {
 public:
  explicit LogSocket(int type, const QString& name = QStringLiteral("log")) : type_(type) {
    path_ = dir_.filePath(name).toUtf8();
    fd_ = ::socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path_.constData());
    bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (type == SOCK_STREAM) bound_ = bound_ && ::listen(fd_, 4) == 0;
    ::setenv("BRIMVALE_LOG_SOCKET", path_.constData(), 1);
  }
  ~LogSocket() {
    ::unsetenv("BRIMVALE_LOG_SOCKET");
    ::close(fd_);
  }
  bool Bound() const { return bound_; }
  const QByteArray& Path() const { return path_; }

  // The next message, or empty after a short wait.
  QByteArray Next() {
    int from = fd_;
    if (type_ == SOCK_STREAM) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 500) != 1) return {};
      from = ::accept(fd_, nullptr, nullptr);
    }
    pollfd p{from, POLLIN, 0};
    QByteArray message;
    if (::poll(&p, 1, 500) == 1) {
      char buf[4096];
      const ssize_t n = ::recv(from, buf, sizeof buf, 0);
      if (n > 0) message = QByteArray(buf, n);
    }
    if (from != fd_) ::close(from);
    return message;
  }

 private:
  QTemporaryDir dir_;
  int type_;
  QByteArray path_;
  int fd_ = -1;
  bool bound_ = false;
};

TEST(SystemLog, LinesReachTheLogSocketAsSyslogSendsThem) {
  // Stream-socket logs get the line with a closing NUL, as syslog(3) sends it.
  for (int type : {SOCK_DGRAM, SOCK_STREAM}) {
    SCOPED_TRACE(type == SOCK_DGRAM ? "datagram" : "stream");
    LogSocket log(type);
    ASSERT_TRUE(log.Bound());
    platform::SystemLog(LogPriority::Error, QStringLiteral("report: Ошибка чтения файла: LOGO.BPF"));
    QByteArray line = log.Next();
    if (type == SOCK_STREAM) {
      ASSERT_TRUE(line.endsWith('\0'));
      line.chop(1);
    }
    // user.err = 8 + 3.
    const QRegularExpression form(
        QStringLiteral(
            "^<11>(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 1-3]\\d \\d\\d:\\d\\d:\\d\\d brimvale\\[%1\\]: "
            "report: Ошибка чтения файла: LOGO\\.BPF$")
            .arg(::getpid()));
    EXPECT_TRUE(form.match(QString::fromUtf8(line)).hasMatch()) << line.toStdString();
  }
}

TEST(SystemLog, PrioritiesAndOneLinePerMessage) {
  struct Row {
    LogPriority priority;
    const char* text;
    const char* expected;  // after the time stamp
  };
  const Row rows[] = {
      {LogPriority::Info, "start", "<14>Mar  5 07:08:09 brimvale[42]: start"},
      {LogPriority::Notice, "ended by a signal", "<13>Mar  5 07:08:09 brimvale[42]: ended by a signal"},
      {LogPriority::Warning, "one\r\ntwo\rthree\nfour", "<12>Mar  5 07:08:09 brimvale[42]: one two three four"},
  };
  // 5 March, 07:08:09 local time.
  tm when{};
  when.tm_year = 2026 - 1900;
  when.tm_mon = 2;
  when.tm_mday = 5;
  when.tm_hour = 7;
  when.tm_min = 8;
  when.tm_sec = 9;
  when.tm_isdst = -1;
  const long long t = std::mktime(&when);
  for (const Row& r : rows)
    EXPECT_EQ(platform::SystemLogLine(r.priority, QString::fromUtf8(r.text), t, 42), QByteArray(r.expected));
}

TEST(SystemLog, ThePreparedLineGoesOutWithoutATime) {
  LogSocket log(SOCK_DGRAM);
  ASSERT_TRUE(log.Bound());
  platform::PrepareSystemLogLine(LogPriority::Notice, QStringLiteral("ended by a signal during the start"));
  platform::SendPreparedSystemLogLine();
  EXPECT_EQ(log.Next(), "<13>brimvale[" + QByteArray::number(::getpid()) + "]: ended by a signal during the start");
}

// The stand-in is taken only when it is a socket of this user's own: a
// file or a folder of that name sends nothing there.
TEST(SystemLog, TheStandInMustBeASocket) {
  QTemporaryDir dir;
  const QByteArray file = dir.filePath(QStringLiteral("file")).toUtf8();
  FILE* f = std::fopen(file.constData(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  for (const QByteArray& path : {file, dir.path().toUtf8(), QByteArray("relative/log")}) {
    ::setenv("BRIMVALE_LOG_SOCKET", path.constData(), 1);
    platform::SystemLog(LogPriority::Info, QStringLiteral("not for a file"));
    FILE* again = std::fopen(file.constData(), "r");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(std::fgetc(again), EOF) << path.toStdString();
    std::fclose(again);
  }
  ::unsetenv("BRIMVALE_LOG_SOCKET");
}

}  // namespace
