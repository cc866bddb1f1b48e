/*
 * Writes the ticket's result line and reads it back. ResultLogText builds the key=value fields
 * from a TicketRecord, percent-encodes the version and the clauses, and shortens the clauses until
 * the line fits a byte limit. ParseLogLine picks out the RFC 3339 or the traditional syslog
 * prefix, takes the end time and the seat from it, and passes the text after "result:" to
 * ParseResultFields. That function splits the fields, then checks the ticket fields and the answer
 * fields in turn, stopping at the first problem. EncodeField and DecodeField are paired, so an
 * encoded text decodes to the text as written.
 */
#include "results/log_line.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace results {
namespace {

// Percent-encoding of the few bytes that would break the line, keeping
// every other byte (UTF-8 included) as it is.
QString EncodeField(const QString& text) {
  // Bytes are tested one by one, so "a b" becomes "a%20b" and "50%" becomes "50%25".
  QByteArray out;
  for (const char c : text.toUtf8()) {
    const auto u = static_cast<unsigned char>(c);
    // The test u <= 0x20 covers every control and the space; bytes from 0x80 up, which make up
    // UTF-8, pass unchanged.
    if (u <= 0x20 || u == 0x7f || c == '%' || c == ',' || c == '=' || c == '|') {
      static const char hex[] = "0123456789ABCDEF";
      out += '%';
      out += hex[u >> 4];
      out += hex[u & 15];
    } else {
      out += c;
    }
  }
  return QString::fromUtf8(out);
}

// Undoes EncodeField by turning each %XX back into its byte before the UTF-8 decode.
QString DecodeField(const QString& text) { return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toUtf8())); }

// The same instant at its own fixed UTC offset, so the printed text keeps the local clock reading
// and shows the offset, as in 2026-12-14T09:10:00+03:00.
QString Stamp(const QDateTime& t) { return t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODate); }

}  // namespace

QString ResultLogText(const TicketRecord& r, int maxBytes) {
  QStringList answers;
  // Each answer item is the question's 1-based number with its mark, as in "1+", "2-" or "4.".
  for (int n = 1; n <= kQuestions; ++n)
    answers << QString::number(n) + QLatin1Char(VerdictMark(r.questions[n - 1].verdict));
  QString head = QStringLiteral("result: how=%1 right=%2 wrong=%3 time=%4 version=%5")
                     .arg(HowName(r.how))
                     .arg(r.Count(Verdict::Right))
                     .arg(r.Count(Verdict::Wrong))
                     .arg(MinSec(r.timeUsed), EncodeField(r.version));
  // When started is left out, the reader uses the line's end time as the start.
  if (r.started.isValid()) head += QStringLiteral(" started=") + Stamp(r.started);
  head += QStringLiteral(" answers=") + answers.join(QLatin1Char(','));

  std::array<QString, kQuestions> clauses;
  bool any = false;
  for (int i = 0; i < kQuestions; ++i) {
    clauses[i] = r.questions[i].clause;
    any = any || !clauses[i].isEmpty();
  }
  // When every clause is empty there is no clauses= field, and the reader leaves the clauses
  // empty.
  if (!any) return head;
  const auto text = [&] {
    QStringList items;
    for (const QString& c : clauses) items << EncodeField(c);
    return head + QStringLiteral(" clauses=") + items.join(QLatin1Char('|'));
  };
  QString line = text();
  // The longest clause loses its last character until the line fits.
  while (line.toUtf8().size() > maxBytes) {
    auto longest = std::max_element(clauses.begin(), clauses.end(),
                                    [](const QString& a, const QString& b) { return a.size() < b.size(); });
    // When even the longest clause is empty, the head alone is returned, even if it is still over
    // maxBytes.
    if (longest->isEmpty()) return head;
    longest->chop(1);
    line = text();
  }
  return line;
}

namespace {

// A result line's key=value fields as written.
struct RawResultFields {
  QString how, right, wrong, time, version, answers, clauses, started;
  // This tells a missing clauses= apart from one whose value is empty.
  bool haveClauses = false;
};

// The problem with the fields, or an empty text.
QString SplitResultFields(const QString& fields, RawResultFields& f) {
  // Values never hold a space, since the writer encodes it. When a key comes twice, the later
  // value wins.
  for (const QString& part : fields.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const qsizetype eq = part.indexOf(QLatin1Char('='));
    // A part with no '=' (index -1) or an empty key (index 0) is refused.
    if (eq <= 0) return QStringLiteral("\"%1\" is no key=value field").arg(part);
    const QString key = part.left(eq);
    const QString value = part.mid(eq + 1);
    if (key == QLatin1String("how"))
      f.how = value;
    else if (key == QLatin1String("right"))
      f.right = value;
    else if (key == QLatin1String("wrong"))
      f.wrong = value;
    else if (key == QLatin1String("time"))
      f.time = value;
    else if (key == QLatin1String("version"))
      f.version = value;
    else if (key == QLatin1String("answers"))
      f.answers = value;
    else if (key == QLatin1String("started"))
      f.started = value;
    else if (key == QLatin1String("clauses")) {
      f.clauses = value;
      f.haveClauses = true;
    }
    // Other keys belong to a later version: left alone.
  }
  return QString();
}

// how=, time=, version= and started= into `r`; the problem, or an empty text.
QString ReadTicketFields(const RawResultFields& f, TicketRecord& r) {
  const auto how = HowFromName(f.how);
  if (!how)
    return f.how.isEmpty() ? QStringLiteral("no how=") : QStringLiteral("how=%1 is no way a ticket ends").arg(f.how);
  r.how = *how;
  const auto time = SecondsOfMinSec(f.time);
  // An empty or missing time= fails here too, with an empty value in the message.
  if (!time) return QStringLiteral("time=%1 is no mm:ss").arg(f.time);
  r.timeUsed = *time;
  if (f.version.isEmpty()) return QStringLiteral("no version=");
  r.version = DecodeField(f.version);
  if (!f.started.isEmpty()) {
    const QDateTime s = QDateTime::fromString(f.started, Qt::ISODate);
    if (!s.isValid()) return QStringLiteral("started=%1 is no date and time").arg(f.started);
    r.started = s;
  }
  return QString();
}

// answers=, right=, wrong= and clauses= into `r`; the problem, or an empty
// text.
QString ReadAnswerFields(const RawResultFields& f, TicketRecord& r) {
  // One text serves for every answer failure below.
  QString notTen = QStringLiteral("answers=%1 is not ten questions, each once, with +, - or .").arg(f.answers);
  std::array<bool, kQuestions> seen{};
  for (const QString& item : f.answers.split(QLatin1Char(','))) {
    bool ok = false;
    // "10+" gives the number from "10" and the mark '+'. An empty item gives an empty number that
    // fails toInt, and the isEmpty test keeps back() away from an empty text.
    const int n = item.left(item.size() - 1).toInt(&ok);
    const auto verdict = item.isEmpty() ? std::nullopt : VerdictFromMark(item.back());
    // seen refuses a question named twice; the range test keeps n - 1 inside the array.
    if (!ok || n < 1 || n > kQuestions || !verdict || seen[n - 1]) return notTen;
    seen[n - 1] = true;
    r.questions[n - 1].verdict = *verdict;
  }
  // Every one of the ten questions must be named.
  if (std::find(seen.begin(), seen.end(), false) != seen.end()) return notTen;
  bool okRight = false, okWrong = false;
  const int nRight = f.right.toInt(&okRight), nWrong = f.wrong.toInt(&okWrong);
  // right= and wrong= must match the counts taken from the answers themselves.
  if (!okRight || !okWrong || nRight != r.Count(Verdict::Right) || nWrong != r.Count(Verdict::Wrong))
    return QStringLiteral("right=%1 wrong=%2 do not count the answers").arg(f.right, f.wrong);
  if (f.haveClauses) {
    const QStringList c = f.clauses.split(QLatin1Char('|'));
    // Because '|' inside a clause is encoded, a split gives exactly ten items; "a||b..." still
    // counts its empty items.
    if (c.size() != kQuestions) return QStringLiteral("clauses= has %1 items, not ten").arg(c.size());
    for (int i = 0; i < kQuestions; ++i) r.questions[i].clause = DecodeField(c[i]);
  }
  return QString();
}

}  // namespace

LogLine ParseResultFields(const QString& fields, const QDateTime& end, const QString& seat) {
  LogLine out;
  // The line stays Bad until all three stages pass; the record may then hold fields that were only
  // partly filled.
  out.kind = LogLine::Kind::Bad;
  TicketRecord& r = out.record;
  r.ended = end;
  r.started = end;
  r.seat = seat;
  RawResultFields f;
  out.problem = SplitResultFields(fields, f);
  if (out.problem.isEmpty()) out.problem = ReadTicketFields(f, r);
  if (out.problem.isEmpty()) out.problem = ReadAnswerFields(f, r);
  if (out.problem.isEmpty()) out.kind = LogLine::Kind::Result;
  return out;
}

LogLine ParseLogLine(const QByteArray& raw, const QDateTime& now) {
  LogLine other;
  // Cheap refusal of the many lines of other programs.
  if (!raw.contains("brimvale") || !raw.contains("result:")) return other;
  QByteArray bytes = raw;
  while (bytes.endsWith('\n') || bytes.endsWith('\r')) bytes.chop(1);
  const QString line = QString::fromUtf8(bytes);

  // Captures the time stamp, the host, the ident without its [pid], and the message.
  static const QRegularExpression rfc(QStringLiteral(
      R"(^(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(?:\.\d{1,9})?(?:Z|[+-]\d\d:\d\d)) +(\S+) +(\S+?)(?:\[\d+\])?: ?(.*)$)"));
  static const QRegularExpression old(
      QStringLiteral(R"(^([A-Z][a-z]{2}) +(\d{1,2}) (\d\d:\d\d:\d\d) +(\S+) +(\S+?)(?:\[\d+\])?: ?(.*)$)"));
  // Finds the program's tag anywhere in the line, to tell a result line in an unknown format from
  // other lines.
  static const QRegularExpression tag(QStringLiteral(R"((?:^|\s)brimvale(?:\[\d+\])?: ?result:)"));

  QDateTime end;
  QString seat, ident, message;
  if (const auto m = rfc.match(line); m.hasMatch()) {
    QString stamp = m.captured(1);
    // Qt reads milliseconds only: the microseconds rsyslog writes are cut.
    static const QRegularExpression fraction(QStringLiteral(R"(\.(\d{3})\d+)"));
    // ".123456+03:00" becomes ".123+03:00".
    stamp.replace(fraction, QStringLiteral(".\\1"));
    end = QDateTime::fromString(stamp, Qt::ISODateWithMs);
    seat = m.captured(2);
    ident = m.captured(3);
    message = m.captured(4);
  } else if (const auto o = old.match(line); o.hasMatch()) {
    static const QStringList months{QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"),
                                    QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun"),
                                    QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                                    QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    // A name not in the list gives month 0, which makes the date, and so the end, invalid.
    const int month = static_cast<int>(months.indexOf(o.captured(1))) + 1;
    const QTime time = QTime::fromString(o.captured(3), QStringLiteral("HH:mm:ss"));
    const QDateTime localNow = now.toLocalTime();
    // If now is local 2027-01-02, "Dec 31" first gives 2027-12-31, which is more than a day ahead,
    // so 2026-12-31 is taken. "Jan 3" gives 2027-01-03, which is within the day, and is kept.
    for (int year : {localNow.date().year(), localNow.date().year() - 1}) {
      const QDate date(year, month, o.captured(2).toInt());
      end = QDateTime(date, time);
      if (!end.isValid() || end <= localNow.addDays(1)) break;
    }
    seat = o.captured(4);
    ident = o.captured(5);
    message = o.captured(6);
  } else {
    if (!tag.match(line).hasMatch()) return other;
    LogLine bad;
    bad.kind = LogLine::Kind::Bad;
    bad.problem = QStringLiteral("a result line in no syslog format (RFC 3339 or traditional)");
    return bad;
  }
  // Only an exact ident match counts, so another program's line containing "result:" is Other.
  if (ident != QLatin1String("brimvale") || !message.startsWith(QLatin1String("result:"))) return other;
  if (!end.isValid()) {
    LogLine bad;
    bad.kind = LogLine::Kind::Bad;
    bad.problem = QStringLiteral("the line's time cannot be read");
    return bad;
  }
  // fromUtf8 turns bytes that are not UTF-8 into U+FFFD, so either character marks a line that was
  // not clean UTF-8.
  if (line.contains(QChar::ReplacementCharacter) || line.contains(QChar(0))) {
    LogLine bad;
    bad.kind = LogLine::Kind::Bad;
    bad.problem = QStringLiteral("the line is not UTF-8 text");
    return bad;
  }
  // mid(7) drops the seven characters of "result:".
  return ParseResultFields(message.mid(7), end, seat);
}

}  // namespace results
