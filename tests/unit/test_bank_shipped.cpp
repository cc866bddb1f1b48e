// The bank the build ships: it opens with the sqlcipher shell and the
// password, read-only; the program reads exactly the questions of the
// source; and it passes the builder's validation, pictures included.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "questionbank/bank_password.h"
#include "questionbank/bank_source.h"
#include "questionbank/tickets_db.h"

namespace {

QString ProgramDir() { return qEnvironmentVariable("BRIMVALE_PROGRAM_DIR"); }

std::vector<questionbank::Question> SourceQuestions() {
  QFile f(QDir(qEnvironmentVariable("BRIMVALE_SOURCE_DIR")).filePath("data/questions/tickets.json"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList errors;
  auto qs = questionbank::ParseSource(f.readAll(), errors);
  return errors.isEmpty() ? qs : std::vector<questionbank::Question>{};
}

// Runs the sqlcipher shell on the bank opened read-only; the key goes in on
// standard input, never on the command line.
QString Shell(const QString& bank, const QByteArray& key, const QByteArray& sql, int* exitCode) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStandardPaths::findExecutable("sqlcipher"), {"-batch", "file:" + bank + "?mode=ro"});
  p.write("PRAGMA key='" + key + "';\n" + sql);
  p.closeWriteChannel();
  p.waitForFinished(60000);
  *exitCode = p.exitCode();
  return QString::fromUtf8(p.readAll()).trimmed();
}

TEST(ShippedBank, OpensWithTheSqlcipherShellReadOnly) {
  const QString bank = QDir(ProgramDir()).filePath("Tickets.dbs");
  ASSERT_TRUE(QFileInfo::exists(bank)) << bank.toStdString();
  ASSERT_FALSE(QStandardPaths::findExecutable("sqlcipher").isEmpty());
  QFile f(bank);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray before = f.readAll();
  f.close();

  int rc = 0;
  EXPECT_EQ(Shell(bank, BRIMVALE_BANK_PASSWORD, "select count(*) from \"Tab_Tickets\";\n", &rc), "10");
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(Shell(bank, BRIMVALE_BANK_PASSWORD, "select QText, Graph, RightAnswer from Tab_Tickets T1 limit 1;\n", &rc)
                .section('|', 1),
            "Q01|3");
  // Read-only: a write is refused and the file stays as it was.
  EXPECT_TRUE(Shell(bank, BRIMVALE_BANK_PASSWORD, "delete from Tab_Tickets;\n", &rc).contains("readonly"));
  // Without the password the shell cannot read it.
  EXPECT_TRUE(Shell(bank, "not-the-password", "select count(*) from Tab_Tickets;\n", &rc).contains("not a database"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
}

TEST(ShippedBank, HoldsTheSourceQuestionsInOrderAndPassesValidation) {
  TDataModule_DB db(ProgramDir());
  db.OpenQuestionBank();
  ASSERT_TRUE(db.IsUsable()) << db.StatusText().toStdString();
  const auto read = questionbank::ReadQuestions(db);

  auto source = SourceQuestions();
  ASSERT_EQ(source.size(), 10u);
  EXPECT_EQ(read, source);
  // Every question can explain a wrong answer.
  for (const auto& q : read) {
    EXPECT_FALSE(q.Clause.isEmpty()) << q.QText.toStdString();
    EXPECT_FALSE(q.Explain.isEmpty()) << q.QText.toStdString();
  }

  // Every picture, for every layout, as the builder checks it.
  auto missing = [](const QString& name) {
    QStringList lacking;
    for (const char* l : {"FORM.A", "FORM.B", "FORM.C", "FORM.D"})
      if (!QFileInfo(QDir(ProgramDir()).filePath(QStringLiteral("%1/%2.BPF").arg(l, name))).isFile()) lacking << l;
    return lacking;
  };
  EXPECT_EQ(questionbank::Validate(read, missing), QStringList{});
}

// A number and the word after it never part at the end of a line: they are
// joined by a non-breaking space, in the question, in every text variant
// and in the explanation.
TEST(ShippedBank, KeepsEveryNumberWithTheWordAfterIt) {
  const auto qs = SourceQuestions();
  ASSERT_EQ(qs.size(), 10u);
  const QRegularExpression split(QStringLiteral("\\d[ \\t]"));
  for (size_t n = 0; n < qs.size(); ++n) {
    QStringList texts{qs[n].QText, qs[n].Explain};
    if (!qs[n].HasGraphicVariants())
      for (const QString& v : qs[n].VarText) texts << v;
    for (const QString& t : texts) EXPECT_FALSE(t.contains(split)) << "question " << n + 1 << ": " << t.toStdString();
  }
}

// No line of a shipped text ends in a one-letter word or begins with a
// dash: the bank as the program reads it holds a no-break space at each
// such place; every note has a place that leaves its subject free; and a
// graphic variant is told in words.
TEST(ShippedBank, KeepsOneLetterWordsAndDashesOnTheirLineAndPlacesEveryNote) {
  TDataModule_DB db(ProgramDir());
  db.OpenQuestionBank();
  ASSERT_TRUE(db.IsUsable()) << db.StatusText().toStdString();
  const auto read = questionbank::ReadQuestions(db);
  ASSERT_EQ(read.size(), 10u);
  for (size_t n = 0; n < read.size(); ++n) {
    const auto& q = read[n];
    QStringList texts{q.QText, q.Clause, q.Explain};
    if (q.HasGraphicVariants()) {
      for (const QString& m : q.VarMeaning) {
        EXPECT_FALSE(m.isEmpty()) << "question " << n + 1;
        texts << m;
      }
    } else {
      for (const QString& v : q.VarText) texts << v;
    }
    for (const QString& t : texts)
      EXPECT_EQ(questionbank::BreaksAfterShortWord(t), -1) << "question " << n + 1 << ": " << t.toStdString();
    QRect subject;
    EXPECT_TRUE(questionbank::ParseSubject(q.Subject, &subject));
    EXPECT_FALSE(subject.isEmpty()) << "question " << n + 1;
    EXPECT_FALSE(q.NotePlace.isEmpty()) << "question " << n + 1;
  }
}

// Every question has its spoken text, and what is read aloud of it (the
// spoken text, each variant's spoken text or else what is shown) holds no
// digit: a voice reads "7 лет" as "семь лет", not "семи".
TEST(ShippedBank, EveryQuestionIsSaidWithItsNumbersInWords) {
  const auto qs = SourceQuestions();
  ASSERT_EQ(qs.size(), 10u);
  const QRegularExpression digit(QStringLiteral("\\d"));
  for (size_t n = 0; n < qs.size(); ++n) {
    const auto& q = qs[n];
    EXPECT_FALSE(q.Say.isEmpty()) << "question " << n + 1;
    QStringList said{q.Say};
    for (int v = 0; v < questionbank::kVariantFields; ++v)
      said << (!q.VarSay[v].isEmpty() ? q.VarSay[v] : q.HasGraphicVariants() ? q.VarMeaning[v] : q.VarText[v]);
    for (const QString& t : said) EXPECT_FALSE(t.contains(digit)) << "question " << n + 1 << ": " << t.toStdString();
  }
}

TEST(ShippedBank, CoversTheThreeModesOfTheTicketScreen) {
  const auto qs = SourceQuestions();
  int graphic = 0, text43 = 0, wide = 0, rotated = 0;
  for (const auto& q : qs) {
    if (q.HasGraphicVariants())
      ++graphic;
    else if (q.Aspect_43 == 1)
      ++text43;
    else
      ++wide;
    rotated += q.AutoRotation;
  }
  EXPECT_GE(graphic, 2);
  EXPECT_GE(text43, 3);
  EXPECT_GE(wide, 3);
  EXPECT_GE(rotated, 1);
}

}  // namespace
