#include "platform/system_log.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <QByteArray>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

namespace platform {
namespace {

constexpr char kIdent[] = "brimvale";
constexpr int kFacilityUser = 1 << 3;
constexpr char kDevLog[] = "/dev/log";

// The log socket. BRIMVALE_LOG_SOCKET names another one for the tests;
// it is taken only from a process that is no set-id program, only as an
// absolute path, and only when it is a socket of this user's own, so that
// it can send the lines nowhere else.
QByteArray SocketPath() {
  const char* asked = ::secure_getenv("BRIMVALE_LOG_SOCKET");
  if (asked == nullptr || asked[0] != '/') return kDevLog;
  struct stat st {};
  if (::lstat(asked, &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) return kDevLog;
  return asked;
}

bool Address(sockaddr_un& addr) {
  addr = sockaddr_un{};
  addr.sun_family = AF_UNIX;
  const QByteArray path = SocketPath();
  if (path.size() >= static_cast<qsizetype>(sizeof addr.sun_path)) return false;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.constData());
  return true;
}

// One line, one datagram, as syslog(3) sends it; a log that serves a
// stream socket gets the line with a closing NUL (size counts it). Never
// blocks; async-signal-safe.
void SendTo(const sockaddr_un& addr, const char* line, size_t size) {
  for (int type : {SOCK_DGRAM, SOCK_STREAM}) {
    const int saved = errno;
    const int fd = ::socket(AF_UNIX, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) break;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
      const bool wrongType = errno == EPROTOTYPE;
      ::close(fd);
      errno = saved;
      if (wrongType) continue;
      return;
    }
    [[maybe_unused]] ssize_t n = ::send(fd, line, type == SOCK_STREAM ? size : size - 1, MSG_DONTWAIT | MSG_NOSIGNAL);
    ::close(fd);
    errno = saved;
    return;
  }
}

void Send(const QByteArray& line) {
  static std::mutex mutex;
  const std::lock_guard<std::mutex> lock(mutex);
  sockaddr_un addr{};
  if (Address(addr)) SendTo(addr, line.constData(), static_cast<size_t>(line.size()) + 1);
}

// The prepared line and where it goes, set before the handler may use them.
char g_prepared[512];
size_t g_preparedSize = 0;
sockaddr_un g_preparedAddr{};

}  // namespace

QByteArray SystemLogLine(LogPriority priority, const QString& text, long long unixTime, long pid) {
  // The time in the C locale's month names, whatever the program's locale.
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const time_t t = static_cast<time_t>(unixTime);
  tm local{};
  ::localtime_r(&t, &local);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%s %2d %02d:%02d:%02d", kMonths[local.tm_mon % 12], local.tm_mday, local.tm_hour,
                local.tm_min, local.tm_sec);
  // A report's line breaks would split it into lines the log reads as
  // separate messages, or escapes: one line, its parts joined by spaces.
  QString oneLine = text;
  oneLine.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  oneLine.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  oneLine.replace(QChar(0), QLatin1Char(' '));
  return "<" + QByteArray::number(kFacilityUser | static_cast<int>(priority)) + ">" + stamp + " " + kIdent + "[" +
         QByteArray::number(static_cast<qlonglong>(pid)) + "]: " + oneLine.toUtf8();
}

void PrepareSystemLogLine(LogPriority priority, const QString& text) {
  g_preparedSize = 0;
  if (!Address(g_preparedAddr)) return;
  const QByteArray line = "<" + QByteArray::number(kFacilityUser | static_cast<int>(priority)) + ">" + kIdent + "[" +
                          QByteArray::number(static_cast<qlonglong>(::getpid())) + "]: " + text.toUtf8();
  const size_t size = std::min(static_cast<size_t>(line.size()), sizeof g_prepared - 1);
  std::memcpy(g_prepared, line.constData(), size);
  g_prepared[size] = 0;
  g_preparedSize = size + 1;
}

void SendPreparedSystemLogLine() {
  if (g_preparedSize > 0) SendTo(g_preparedAddr, g_prepared, g_preparedSize);
}

void SystemLog(LogPriority priority, const QString& text) {
  Send(SystemLogLine(priority, text, static_cast<long long>(std::time(nullptr)), static_cast<long>(::getpid())));
}

}  // namespace platform
