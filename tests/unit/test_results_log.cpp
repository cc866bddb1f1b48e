// The ticket's log line, reading it back from syslog files (both formats,
// rotated and compressed), and the summary, CSV and page made of tickets.
#include <gtest/gtest.h>

#include <zlib.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "results/log_files.h"
#include "results/log_line.h"
#include "results/report.h"

using namespace results;

namespace {

// Builds a ticket that starts at 09:00 at +03:00, ends ten minutes later and used 583 seconds.
// marks gives one character per question, turned into a verdict by VerdictFromMark. marks needs at
// least kQuestions characters, and each must give a verdict, because the result is dereferenced
// unchecked. Question i gets the clause ending "24.(i+1)".
TicketRecord Ticket(How how, const QString& marks, const QString& seat = QStringLiteral("seat-a")) {
  TicketRecord t;
  t.how = how;
  t.started = QDateTime(QDate(2026, 12, 14), QTime(9, 0, 0), Qt::OffsetFromUTC, 3 * 3600);
  t.ended = t.started.addSecs(600);
  t.timeUsed = 583;
  t.seat = seat;
  t.version = QStringLiteral("0.1");
  for (int i = 0; i < kQuestions; ++i) {
    t.questions[i].verdict = *VerdictFromMark(marks[i]);
    t.questions[i].clause = QStringLiteral("ПДД РФ, п. 24.%1").arg(i + 1);
  }
  return t;
}

// A fixed "now" for the parser. Traditional syslog heads carry no year, so the year comes from
// this value: "Dec 24" falls after Dec 20 by more than the day's grace, so it is read as 2025.
const QDateTime kNow(QDate(2026, 12, 20), QTime(12, 0), Qt::UTC);

// Puts a syslog head before the ticket's log text. No newline is added, so callers append one when
// they need it.
QByteArray Line(const QByteArray& head, const TicketRecord& t) { return head + ResultLogText(t).toUtf8(); }

}  // namespace

TEST(ResultLogLine, CarriesEveryFieldOnOneLine) {
  const TicketRecord t = Ticket(How::Finished, QStringLiteral("+-+.++++-+"));
  const QString text = ResultLogText(t);
  // Marks "+-+.++++-+" hold seven '+' and two '-', giving right=7 and wrong=2. time=09:43 is 583
  // seconds as minutes and seconds (9·60+43). In the clauses, spaces become %20 and the comma
  // becomes %2C, and '|' separates them, so each clause stays one token. Only the start of the
  // line is checked.
  EXPECT_TRUE(text.startsWith(
      QStringLiteral("result: how=finished right=7 wrong=2 time=09:43 version=0.1 started=2026-12-14T09:00:00+03:00 "
                     "answers=1+,2-,3+,4.,5+,6+,7+,8+,9-,10+ clauses=ПДД%20РФ%2C%20п.%2024.1|")))
      << text.toStdString();
  EXPECT_FALSE(text.contains(QLatin1Char('\n')));
}

TEST(ResultLogLine, LongClausesAreShortenedToFit) {
  TicketRecord t = Ticket(How::Left, QStringLiteral(".........."));
  // Each clause is 600 bytes, 6000 for all ten, and the whole text must still come within
  // kResultTextLimit.
  for (auto& q : t.questions) q.clause = QString(300, QChar(0x0416));  // 600 bytes each
  const QByteArray text = ResultLogText(t).toUtf8();
  EXPECT_LE(text.size(), kResultTextLimit);
  // Still readable, with all ten (shortened) clauses.
  const LogLine back = ParseLogLine("Dec 14 09:10:00 seat-a brimvale[1]: " + text, kNow);
  ASSERT_EQ(back.kind, LogLine::Kind::Result) << back.problem.toStdString();
  // More than 20 characters left in the last clause shows it was shortened, not dropped or
  // emptied.
  EXPECT_GT(back.record.questions[9].clause.size(), 20);
}

TEST(ResultLogLine, ReadBackFromBothSyslogFormats) {
  const TicketRecord t = Ticket(How::Time, QStringLiteral("+-+.+-+.+-"));
  struct Case {
    QByteArray head;
    QDateTime end;
  } cases[] = {
      {"2026-12-14T09:10:00.123456+03:00 seat-a brimvale[123]: ",
       QDateTime(QDate(2026, 12, 14), QTime(9, 10, 0, 123), Qt::OffsetFromUTC, 3 * 3600)},
      {"Dec 14 09:10:00 seat-a brimvale[123]: ", QDateTime(QDate(2026, 12, 14), QTime(9, 10, 0))},
      // A traditional line from after now (a day's grace) is last year's.
      {"Dec 24 09:10:00 seat-a brimvale[123]: ", QDateTime(QDate(2025, 12, 24), QTime(9, 10, 0))},
      {"Dec  4 09:10:00 seat-a brimvale: ", QDateTime(QDate(2026, 12, 4), QTime(9, 10, 0))},
  };
  // The ISO head keeps its offset and its fraction to the millisecond (.123456 gives 123 ms).
  // Traditional heads give local time with no offset. "Dec  4" pads a one-digit day with a space,
  // and a head without "[pid]" is still taken.
  for (const Case& c : cases) {
    const LogLine back = ParseLogLine(Line(c.head, t) + "\n", kNow);
    ASSERT_EQ(back.kind, LogLine::Kind::Result) << c.head.constData() << back.problem.toStdString();
    EXPECT_EQ(back.record.ended, c.end) << c.head.constData();
    EXPECT_EQ(back.record.seat, QStringLiteral("seat-a"));
    // started comes back with its +03:00 offset whatever the head's format, since it is read from
    // the text and not from the head.
    EXPECT_EQ(back.record.started, t.started);
    EXPECT_EQ(back.record.how, How::Time);
    EXPECT_EQ(back.record.timeUsed, 583);
    for (int i = 0; i < kQuestions; ++i) {
      EXPECT_EQ(back.record.questions[i].verdict, t.questions[i].verdict);
      EXPECT_EQ(back.record.questions[i].clause, t.questions[i].clause);
    }
  }
}

TEST(ResultLogLine, OtherLinesAreLeftAndBrokenOnesSaidWhy) {
  // right=1 agrees with the single '+' in answers, and time is minutes:seconds.
  const QByteArray good = "right=1 wrong=0 time=01:00 version=0.1 answers=1+,2.,3.,4.,5.,6.,7.,8.,9.,10.";
  const QByteArray head = "Dec 14 09:10:00 seat-a ";
  struct Case {
    QByteArray line;
    LogLine::Kind kind;
  } cases[] = {
      {head + "sshd[1]: result: how=finished " + good, LogLine::Kind::Other},
      {head + "brimvale[1]: started, layout A", LogLine::Kind::Other},
      {head + "brimvalex[1]: result: how=finished " + good, LogLine::Kind::Other},
      {head + "brimvale[1]: result: how=finished " + good, LogLine::Kind::Result},
      {head + "brimvale[1]: result: how=won " + good, LogLine::Kind::Bad},
      {head + "brimvale[1]: result: how=finished right=2 wrong=0 time=01:00 version=0.1 "
              "answers=1+,2.,3.,4.,5.,6.,7.,8.,9.,10.",
       LogLine::Kind::Bad},
      {head + "brimvale[1]: result: how=finished right=1 wrong=0 time=1:00:00 version=0.1 "
              "answers=1+,2.,3.,4.,5.,6.,7.,8.,9.,10.",
       LogLine::Kind::Bad},
      {head + "brimvale[1]: result: how=finished right=1 wrong=0 time=01:00 version=0.1 answers=1+,2.,3.",
       LogLine::Kind::Bad},
      {head + "brimvale[1]: result: how=finished right=1 wrong=0 time=01:00 version=0.1 "
              "answers=1+,1.,3.,4.,5.,6.,7.,8.,9.,10.",
       LogLine::Kind::Bad},
      {head + "brimvale[1]: result: how=finished " + good + " clauses=a|b", LogLine::Kind::Bad},
      {head + "brimvale[1]: result: garbage \xff\xfe", LogLine::Kind::Bad},
      {"14/12/2026 seat-a brimvale[1]: result: how=finished " + good, LogLine::Kind::Bad},
  };
  // Other covers lines from another program, including "brimvalex", which only begins with the
  // name, and this program's lines that are not results. Bad covers an unknown how, a right count
  // that disagrees with answers, a time with hours, too few answers, a repeated question number,
  // two clauses for ten questions, undecodable bytes and a head in no known format.
  for (const Case& c : cases) {
    const LogLine l = ParseLogLine(c.line, kNow);
    EXPECT_EQ(l.kind, c.kind) << c.line.constData();
    // problem is filled exactly for Bad lines and stays empty for Result and Other.
    EXPECT_EQ(l.problem.isEmpty(), c.kind != LogLine::Kind::Bad) << c.line.constData();
  }
}

namespace {

// Compresses bytes with zlib into a sibling ".whole" file, then copies the packed bytes to path.
// When keep is zero or more, the copy is cut to keep bytes, so a test can make an archive that
// ends early. A failing ASSERT here returns from this helper only, not from the calling test.
void WriteGzip(const QString& path, const QByteArray& bytes, qsizetype keep = -1) {
  const QString whole = path + QStringLiteral(".whole");
  gzFile gz = gzopen(QFile::encodeName(whole).constData(), "wb");
  gzwrite(gz, bytes.constData(), static_cast<unsigned>(bytes.size()));
  gzclose(gz);
  QFile in(whole);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  QByteArray packed = in.readAll();
  if (keep >= 0) packed.truncate(keep);
  QFile out(path);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(packed);
}

}  // namespace

TEST(ResultLogFiles, PlainAndRotatedFilesAreRead) {
  QTemporaryDir dir;
  const TicketRecord a = Ticket(How::Finished, QStringLiteral("++++++++++"));
  const TicketRecord b = Ticket(How::Quit, QStringLiteral("+-........"), QStringLiteral("seat-b"));
  const QByteArray noise = "Dec 14 09:00:01 seat-a kernel: something else\n";
  QFile plain(dir.filePath(QStringLiteral("syslog")));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  // The kernel line is Other and is skipped without a problem.
  plain.write(noise + Line("Dec 14 09:10:00 seat-a brimvale[5]: ", a) + "\n");
  plain.close();
  // The log service sent b twice after an outage: one ticket.
  const QByteArray bLine = Line("2026-12-13T10:00:00.123456+03:00 seat-b brimvale[6]: ", b);
  // The two identical lines for b must come back as a single ticket.
  WriteGzip(dir.filePath(QStringLiteral("syslog.2.gz")), noise + bLine + "\n" + noise + bLine + "\n");

  // One LogReading gathers tickets and problems across calls. Here a, from the file read first, is
  // expected before b, even though b ended a day earlier.
  LogReading reading;
  ReadLogFile(dir.filePath(QStringLiteral("syslog")), kNow, reading);
  ReadLogFile(dir.filePath(QStringLiteral("syslog.2.gz")), kNow, reading);
  EXPECT_TRUE(reading.problems.isEmpty()) << reading.problems.join('\n').toStdString();
  ASSERT_EQ(reading.tickets.size(), 2u);
  EXPECT_EQ(reading.tickets[0].how, How::Finished);
  EXPECT_EQ(reading.tickets[1].seat, QStringLiteral("seat-b"));
  EXPECT_EQ(reading.tickets[1].how, How::Quit);
}

TEST(ResultLogFiles, UnreadableFilesAndBadLinesAreProblems) {
  QTemporaryDir dir;
  const QByteArray good = Line("Dec 14 09:10:00 seat-a brimvale[5]: ", Ticket(How::Left, QStringLiteral("..........")));
  QByteArray many;
  for (int i = 0; i < 2000; ++i) many += good + "\n";
  // 2000 copies of the line, cut to the first 600 packed bytes, so the stream stops partway.
  WriteGzip(dir.filePath(QStringLiteral("cut.gz")), many, 600);
  QFile bad(dir.filePath(QStringLiteral("bad")));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write(good + "\n" + "Dec 14 09:11:00 seat-a brimvale[5]: result: how=finished\n");
  bad.close();
  struct Case {
    QString file;
    QString problem;
  } cases[] = {
      {dir.filePath(QStringLiteral("missing")), QStringLiteral("missing: cannot be read")},
      {dir.filePath(QStringLiteral("cut.gz")), QStringLiteral("cut.gz: ")},
      {dir.filePath(QStringLiteral("bad")), QStringLiteral("bad:2: ")},
  };
  // Each file gives exactly one problem that names the file. A missing file says "cannot be read",
  // the cut archive gives a single problem for the whole file, and a bad line is named file:line.
  for (const Case& c : cases) {
    LogReading reading;
    ReadLogFile(c.file, kNow, reading);
    ASSERT_EQ(reading.problems.size(), 1) << c.file.toStdString();
    EXPECT_TRUE(reading.problems[0].contains(c.problem)) << reading.problems[0].toStdString();
  }
}

TEST(ResultReport, SummaryCountsWorstFirstAndPerSeat) {
  const std::vector<TicketRecord> tickets{
      Ticket(How::Finished, QStringLiteral("+-++++++++")),
      Ticket(How::Time, QStringLiteral("+--+......")),
      Ticket(How::Left, QStringLiteral("..........")),
      Ticket(How::Finished, QStringLiteral("++-+++++++"), QStringLiteral("seat-b")),
  };
  const Summary s = Summarize(tickets);
  EXPECT_EQ(s.tickets, 4);
  // Two tickets finished, one ran out of time and one was left, so one slot of the four stays
  // zero.
  EXPECT_EQ(s.byHow, (std::array<int, 4>{2, 1, 1, 0}));
  // The '+' counts of the four tickets are 9, 2, 0 and 9, which average 5.
  EXPECT_DOUBLE_EQ(s.averageRight, (9 + 2 + 0 + 9) / 4.0);
  // Question 2: 2 wrong of 3 answered; question 3: 2 of 3 too, after it.
  ASSERT_EQ(s.questions.size(), 10u);
  // Questions come worst first. Question 2 is wrong in tickets 1 and 2 and answered in 1, 2 and 4,
  // because '.' does not count as answered. Question 3 is wrong in tickets 2 and 4 and answered in
  // the same three, and the tie puts the lower number first.
  EXPECT_EQ(s.questions[0].number, 2);
  EXPECT_EQ(s.questions[0].wrong, 2);
  EXPECT_EQ(s.questions[0].answered, 3);
  EXPECT_EQ(s.questions[1].number, 3);
  EXPECT_EQ(s.questions[0].clause, QStringLiteral("ПДД РФ, п. 24.2"));
  // seat-a has three tickets and comes first. seat-b's only ticket has 9 right.
  ASSERT_EQ(s.seats.size(), 2u);
  EXPECT_EQ(s.seats[0].seat, QStringLiteral("seat-a"));
  EXPECT_EQ(s.seats[0].tickets, 3);
  EXPECT_DOUBLE_EQ(s.seats[1].averageRight, 9.0);
  const QString text = SummaryText(s);
  // 2 of 3 shows as 67%, and the counts are padded to a fixed width.
  EXPECT_TRUE(text.contains(QStringLiteral("67%    2 of   3  Question 2 — ПДД РФ, п. 24.2"))) << text.toStdString();
}

TEST(ResultReport, CsvHasItsColumnsAndKeepsCellsInert) {
  // A seat that begins with '=' and a version that holds a comma test how cells are written.
  TicketRecord t = Ticket(How::Finished, QStringLiteral("+-+.++++-+"), QStringLiteral("=cmd|'/c calc'!A1"));
  t.version = QStringLiteral("1,2");
  const QStringList rows = CsvText({t}).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0], QStringLiteral("seat,started,ended,how,right,wrong,time,version,q1,q2,q3,q4,q5,q6,q7,q8,q9,q10"));
  // The formula-like seat gets a leading apostrophe, and "1,2" is quoted because of its comma.
  // Verdicts are spelled right, wrong and unanswered, and both times keep their offset.
  EXPECT_EQ(rows[1], QStringLiteral("'=cmd|'/c calc'!A1,2026-12-14T09:00:00+03:00,2026-12-14T09:10:00+03:00,"
                                    "finished,7,2,09:43,\"1,2\",right,wrong,right,unanswered,right,right,right,right,"
                                    "wrong,right"));
}

TEST(ResultReport, HtmlPageStandsAloneAndEscapesTexts) {
  TicketRecord t = Ticket(How::Finished, QStringLiteral("+-+.++++-+"), QStringLiteral("<script>x</script>"));
  t.questions[1].clause = QStringLiteral("п. 24.8 <b>&</b>");
  const QString page = HtmlPage(Summarize({t}));
  // The seat and clause texts are HTML-escaped, so no raw script tag or bold markup reaches the
  // page.
  EXPECT_FALSE(page.contains(QStringLiteral("<script")));
  EXPECT_TRUE(page.contains(QStringLiteral("&lt;script&gt;x&lt;/script&gt;")));
  EXPECT_TRUE(page.contains(QStringLiteral("Question 2 — п. 24.8 &lt;b&gt;&amp;&lt;/b&gt;")));
  // The chart is inline SVG, and the page has no src= or href= attribute at all.
  EXPECT_TRUE(page.contains(QStringLiteral("<svg")));
  EXPECT_FALSE(page.contains(QStringLiteral("src=")));
  EXPECT_FALSE(page.contains(QStringLiteral("href=")));
}
