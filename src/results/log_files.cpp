/*
 * Reads one log file, plain or gzip-compressed, through zlib in 64 KiB blocks, cuts it into lines
 * and parses each one with ParseLogLine. Result tickets, problems and the keys of the result lines
 * already taken all go into the caller's LogReading. That reading is shared across files, so a
 * line repeated in a later file is dropped. A read error ends the file with a problem, and tickets
 * taken before it stay.
 */
#include "results/log_files.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>
#include <QFile>
#include <cerrno>
#include <cstring>

#include "results/log_line.h"

namespace results {

void ReadLogFile(const QString& path, const QDateTime& now, LogReading& into) {
  // zlib reads a plain file as it is and a gzip file unpacked.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    into.problems << QStringLiteral("%1: cannot be read: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    return;
  }
  // When gzdopen succeeds it owns fd and gzclose closes it; when it fails, fd is closed here.
  gzFile in = ::gzdopen(fd, "rb");
  if (in == nullptr) {
    ::close(fd);
    into.problems << QStringLiteral("%1: cannot be read").arg(path);
    return;
  }
  QByteArray pending;
  int lineNumber = 0;
  // Every line is counted, other programs' lines too, so a problem names the line's real number in
  // the file.
  const auto takeLine = [&](const QByteArray& line) {
    ++lineNumber;
    LogLine parsed = ParseLogLine(line, now);
    if (parsed.kind == LogLine::Kind::Result) {
      // Trailing carriage returns are left out of the key, so a CRLF copy and an LF copy of a line
      // count once.
      QByteArray key = line;
      while (key.endsWith('\r')) key.chop(1);
      if (into.seen.contains(key)) return;
      into.seen.insert(key);
      into.tickets.push_back(std::move(parsed.record));
    }
    if (parsed.kind == LogLine::Kind::Bad)
      into.problems << QStringLiteral("%1:%2: %3").arg(path).arg(lineNumber).arg(parsed.problem);
  };
  char buffer[65536];
  for (;;) {
    const int n = ::gzread(in, buffer, sizeof buffer);
    if (n < 0) {
      int code = 0;
      // Z_ERRNO means the failure came from the system, so errno's text is shown instead of zlib's
      // message.
      const char* message = ::gzerror(in, &code);
      into.problems << QStringLiteral("%1: cannot be read after line %2: %3")
                           .arg(path)
                           .arg(lineNumber)
                           .arg(QString::fromLocal8Bit(code == Z_ERRNO ? std::strerror(errno) : message));
      ::gzclose(in);
      return;
    }
    if (n == 0) break;
    pending.append(buffer, n);
    qsizetype start = 0;
    // Only whole lines are taken here. The bytes after the last newline stay in pending, so "abc"
    // at the end of one block and "def\n" at the start of the next make the single line "abcdef".
    for (qsizetype nl; (nl = pending.indexOf('\n', start)) >= 0; start = nl + 1)
      takeLine(pending.mid(start, nl - start));
    pending.remove(0, start);
  }
  // A gzip file cut short reads as its end: zlib tells it apart.
  int code = Z_OK;
  ::gzerror(in, &code);
  // When the data is cut short, the unfinished last line in pending is not taken.
  if (code != Z_OK && code != Z_STREAM_END) {
    into.problems << QStringLiteral("%1: ends in the middle of its compressed data").arg(path);
    ::gzclose(in);
    return;
  }
  ::gzclose(in);
  // A last line with no newline after it is still taken.
  if (!pending.isEmpty()) takeLine(pending);
}

}  // namespace results
