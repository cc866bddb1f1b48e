// The speech service on a seat where it cannot speak: no sound device, no
// text-to-speech engine, no speech-dispatcher to reach. Each leaves the
// service unavailable, keeps Say and Stop harmless, and puts exactly one
// line in the system log saying why (a socket standing in for /dev/log).
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

#include "sound/speech_qt.h"

namespace {

QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "test_speech_qt";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

class LogSocket {
 public:
  LogSocket() {
    path_ = dir_.filePath(QStringLiteral("log")).toUtf8();
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path_.constData());
    bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::setenv("BRIMVALE_LOG_SOCKET", path_.constData(), 1);
  }
  ~LogSocket() {
    ::unsetenv("BRIMVALE_LOG_SOCKET");
    ::close(fd_);
  }
  bool Bound() const { return bound_; }
  // The next line, waiting up to ms; empty when none came.
  std::string Next(int ms) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, ms) != 1) return {};
    char buf[4096];
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
  }

 private:
  QTemporaryDir dir_;
  QByteArray path_;
  int fd_ = -1;
  bool bound_ = false;
};

TEST(QtSpeech, WhereItCannotSpeakItIsUnavailableAndSaysWhyInOneLine) {
  App();
  QTemporaryDir run;
  // No speech-dispatcher answers at this address, and none is started for it.
  ::setenv("SPEECHD_ADDRESS", ("unix_socket:" + run.filePath(QStringLiteral("none.sock"))).toUtf8().constData(), 1);
  ::setenv("XDG_RUNTIME_DIR", run.path().toUtf8().constData(), 1);
  struct Case {
    const char* what;
    speech::Options options;
    const char* why;
  };
  const Case cases[] = {
      {"no sound device",
       {QStringLiteral("speechd"), QStringLiteral("brimvale_no_such_device"), {}},
       "read aloud: off, no sound device"},
      {"no engine",
       {QStringLiteral("brimvale_no_such_engine"), QStringLiteral("null"), {}},
       "read aloud: off, no text-to-speech engine"},
      {"no speech-dispatcher",
       {QStringLiteral("speechd"), QStringLiteral("null"), {}},
       "read aloud: off, the speech service does not answer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogSocket log;
    ASSERT_TRUE(log.Bound());
    {
      auto engine = speech::MakeQtSpeech(c.options);
      engine->Start();
      const std::string line = log.Next(20000);
      EXPECT_NE(line.find(c.why), std::string::npos) << line;
      EXPECT_FALSE(engine->Available());
      engine->Say(QStringLiteral("Вопрос"));
      engine->Stop();
    }
    // The engine is gone, its thread with it: nothing more was logged.
    EXPECT_EQ(log.Next(0), "");
  }
  ::unsetenv("SPEECHD_ADDRESS");
}

}  // namespace
