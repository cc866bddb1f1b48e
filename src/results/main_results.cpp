// brimvale-results: what a class got wrong, from a seat's results database
// or from the log lines of a room of seats. See brimvale-results(1).
#include <pwd.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <optional>

#include "results/log_files.h"
#include "results/report.h"
#include "results/results_db.h"

namespace {

// Exit status 1 for input that cannot be read or output that cannot be written, 2 for a usage
// error.
constexpr int kBadInput = 1;
constexpr int kUsage = 2;

void Err(const QString& text) { std::fprintf(stderr, "brimvale-results: %s\n", text.toLocal8Bit().constData()); }

int Usage(const QString& problem) {
  if (!problem.isEmpty()) Err(problem);
  // Goes to stderr even for --help, which then still exits with 0.
  std::fprintf(stderr, "usage: brimvale-results [--user NAME] [--since DATE] [--csv | --html FILE] [LOG...]\n");
  return kUsage;
}

void Print(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  // The UTF-8 bytes are written as they are, whatever the locale.
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
}

// YYYY-MM-DD (from that day's local midnight) or an ISO 8601 time.
QDateTime ParseSince(const QString& text) {
  const QDate day = QDate::fromString(text, Qt::ISODate);
  // Only a bare 10-character date gives local midnight; "2026-12-14" means that day from 00:00,
  // and "2026-12-14T09:00" means that time.
  if (day.isValid() && text.size() == 10) return day.startOfDay();
  return QDateTime::fromString(text, Qt::ISODate);
}

// What the command line asks for.
struct Options {
  QString user;
  QString htmlFile;
  QDateTime since;
  bool csv = false;
  QStringList logs;
};

// Fills `o` from the arguments; an exit status when the program ends here
// (help, version, a usage error).
std::optional<int> ParseArguments(QStringList args, Options& o) {
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    // Taking the value moves i past it, so an option's argument is never read as a log name; at
    // the end of the list there is no value.
    const auto value = [&]() -> std::optional<QString> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
      Usage(QString());
      return 0;
    } else if (a == QLatin1String("--version")) {
      std::printf("brimvale-results %s\n", BRIMVALE_VERSION);
      return 0;
    } else if (a == QLatin1String("--user")) {
      const auto v = value();
      if (!v || v->isEmpty()) return Usage(QStringLiteral("--user needs a user name"));
      o.user = *v;
    } else if (a == QLatin1String("--since")) {
      const auto v = value();
      // An empty value reaches ParseSince, gives an invalid time and is refused just below.
      if (!v) return Usage(QStringLiteral("--since needs a date"));
      o.since = ParseSince(*v);
      if (!o.since.isValid())
        return Usage(QStringLiteral("--since %1: not a date (YYYY-MM-DD) or ISO 8601 time").arg(*v));
    } else if (a == QLatin1String("--csv")) {
      o.csv = true;
    } else if (a == QLatin1String("--html")) {
      const auto v = value();
      if (!v || v->isEmpty()) return Usage(QStringLiteral("--html needs a file to write"));
      o.htmlFile = *v;
    } else if (a == QLatin1String("--")) {
      o.logs << args.mid(i + 1);
      break;
    } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
      return Usage(QStringLiteral("unknown option %1").arg(a));
    } else {
      o.logs << a;
    }
  }
  if (o.csv && !o.htmlFile.isEmpty()) return Usage(QStringLiteral("--csv and --html go one at a time"));
  // With log files there is no database to read, so a user name has nothing to act on.
  if (!o.user.isEmpty() && !o.logs.isEmpty()) return Usage(QStringLiteral("--user reads a database, not log files"));
  return std::nullopt;
}

// What was read, and every file it came from (which the page may not go
// over).
struct Input {
  QStringList sources;
  std::vector<results::TicketRecord> tickets;
  QStringList problems;
};

// The seat's own database, or the one in the home of `user`; an exit
// status when there is no such user.
std::optional<int> ReadDatabase(const QString& user, Input& in) {
  QString path = results::ResultsFilePath();
  if (!user.isEmpty()) {
    const passwd* pw = ::getpwnam(user.toLocal8Bit().constData());
    if (pw == nullptr || pw->pw_dir == nullptr) {
      Err(QStringLiteral("no user %1").arg(user));
      return kBadInput;
    }
    path = results::ResultsFilePathInHome(QString::fromLocal8Bit(pw->pw_dir));
  }
  // The database's -wal and -shm companions are listed as sources too, so --html can never write
  // over them.
  in.sources << path << path + QStringLiteral("-wal") << path + QStringLiteral("-shm");
  results::DbReading reading = results::ReadResultsDatabase(path);
  if (!reading.problem.isEmpty()) in.problems << reading.problem;
  in.tickets = std::move(reading.tickets);
  return std::nullopt;
}

void ReadLogs(const QStringList& logs, Input& in) {
  const QDateTime now = QDateTime::currentDateTime();
  results::LogReading reading;
  for (const QString& log : logs) {
    in.sources << log;
    const size_t before = reading.tickets.size();
    const qsizetype problemsBefore = reading.problems.size();
    // One reading is shared by every file, so a result line met in an earlier file is not taken
    // again.
    results::ReadLogFile(log, now, reading);
    // Said, not failed: a log of a day without tickets is a true answer.
    if (reading.tickets.size() == before && reading.problems.size() == problemsBefore)
      Err(QStringLiteral("%1: no ticket's result line in it (none, or only lines read already)").arg(log));
  }
  in.problems = reading.problems;
  in.tickets = std::move(reading.tickets);
}

int WriteHtml(const QString& htmlFile, const QStringList& sources, const results::Summary& summary) {
  // Two checks: the canonical path catches the same file reached through a link, and the absolute
  // path catches the same name.
  const QString target = QFileInfo(htmlFile).absoluteFilePath();
  for (const QString& s : sources) {
    const QFileInfo source(s);
    if (source.exists() && (source.canonicalFilePath() == QFileInfo(htmlFile).canonicalFilePath() ||
                            source.absoluteFilePath() == target)) {
      Err(QStringLiteral("%1 is read here and is not written over").arg(htmlFile));
      return kUsage;
    }
  }
  QSaveFile out(htmlFile);
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
  // leaves the old page in place.
  if (!out.open(QIODevice::WriteOnly) || out.write(results::HtmlPage(summary).toUtf8()) < 0 || !out.commit()) {
    Err(QStringLiteral("%1: cannot be written: %2").arg(htmlFile, out.errorString()));
    return kBadInput;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = QCoreApplication::arguments();
  // Drops the program's own name.
  args.removeFirst();
  Options o;
  if (const std::optional<int> end = ParseArguments(args, o)) return *end;

  Input in;
  if (!o.logs.isEmpty()) {
    ReadLogs(o.logs, in);
  } else if (const std::optional<int> end = ReadDatabase(o.user, in)) {
    return *end;
  }
  // Any problem stops the run before a report, so no partial report is ever printed or written.
  if (!in.problems.isEmpty()) {
    for (const QString& p : in.problems) Err(p);
    Err(QStringLiteral("nothing reported: the input above cannot be read"));
    return kBadInput;
  }
  std::vector<results::TicketRecord>& tickets = in.tickets;
  // The filter uses started, which for a log line without started= is the line's end time.
  if (o.since.isValid())
    tickets.erase(std::remove_if(tickets.begin(), tickets.end(),
                                 [&](const results::TicketRecord& t) { return t.started < o.since; }),
                  tickets.end());
  // stable_sort keeps the read order for tickets with the same start.
  std::stable_sort(tickets.begin(), tickets.end(), [](const results::TicketRecord& a, const results::TicketRecord& b) {
    return a.started < b.started;
  });

  // The CSV gets the filtered, sorted tickets themselves, with no summary.
  if (o.csv) {
    Print(results::CsvText(tickets));
    return 0;
  }
  const results::Summary summary = results::Summarize(tickets);
  if (o.htmlFile.isEmpty()) {
    Print(results::SummaryText(summary));
    return 0;
  }
  return WriteHtml(o.htmlFile, in.sources, summary);
}
