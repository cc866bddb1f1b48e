// The question-bank data module: a bank written by the builder's writer is
// read back row for row, and every kind of bad bank leaves a closed query and
// an "unusable" answer without a crash.
#include <gtest/gtest.h>
#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

#include "questionbank/bank_password.h"
#include "questionbank/bank_source.h"
#include "questionbank/sqlite_cipher.h"
#include "questionbank/tickets_db.h"

using questionbank::Question;
using Status = TDataModule_DB::BankStatus;

namespace {

// The password every bank in these tests is written and opened with, unless a case passes another;
// a bank written with a different one reads as unreadable.
const QByteArray kPassword(BRIMVALE_BANK_PASSWORD);

// The table made again as a bank had it before the clause and the
// explanation existed (the bank's engine cannot drop a column).
const char* const kWithoutRuleColumns[] = {
    "CREATE TABLE Old AS SELECT QText, Aspect_43, Graph, VarGraph, RightAnswer, VarText_1, VarText_2, VarText_3, "
    "VarText_4, VarText_5, AutoRotation FROM Tab_Tickets",
    "DROP TABLE Tab_Tickets", "ALTER TABLE Old RENAME TO Tab_Tickets"};

// Every field of question n is derived from n, so rows differ and a mismatch points to its row.
// For example, n = 5 gives Aspect_43 1, RightAnswer 1 + 5 % 3 = 3, AutoRotation 1 and an
// explanation because 5 % 4 is nonzero. For n = 4 and n = 8 Explain is empty, so an empty text is
// carried through too.
Question TextQuestion(int n) {
  Question q;
  q.QText = QStringLiteral("Вопрос %1").arg(n);
  q.Aspect_43 = n % 2;
  q.Graph = QStringLiteral("Q%1").arg(n);
  q.RightAnswer = 1 + n % 3;
  q.VarText = {QStringLiteral("Первый %1").arg(n), QStringLiteral("Второй"), QStringLiteral("Третий"), "", ""};
  q.AutoRotation = n % 2;
  q.Clause = QStringLiteral("ПДД РФ, п. 24.%1").arg(n);
  q.Explain = n % 4 ? QStringLiteral("Потому что так велят правила %1.").arg(n) : QString();
  return q;
}

// Rows are numbered from 1. Index 2 is then made the graphic question 3, so callers pass a count
// of at least three.
std::vector<Question> Questions(int count) {
  std::vector<Question> qs;
  for (int n = 1; n <= count; ++n) qs.push_back(TextQuestion(n));
  // One graphic question with a gap in its overlays.
  qs[2].VarGraph = "Q3V";
  qs[2].Aspect_43 = 0;
  // Its second and fifth overlays are empty, and RightAnswer 5 lies outside the 1..3 that the text
  // questions get.
  qs[2].VarText = {"Q3_1", "", "Q3_3", "Q3_4", ""};
  qs[2].RightAnswer = 5;
  return qs;
}

// Each test gets its own temporary folder. The bank is always Tickets.dbs inside it, the name the
// module builds from its folder. The members are public because the bad-bank lambdas call them
// through a reference.
class BankModule : public ::testing::Test {
 public:
  QTemporaryDir dir;
  QString Bank() const { return dir.filePath("Tickets.dbs"); }
  // A failed assertion here returns only from this helper, with the writer's error text in the
  // message.
  void Write(const std::vector<Question>& qs, const QByteArray& password = kPassword) {
    QString err;
    ASSERT_TRUE(questionbank::WriteBank(Bank(), password, qs, &err)) << err.toStdString();
  }
  // Truncates and writes the bytes as given, so the damaged cases can plant exactly what they
  // want.
  void WriteRaw(const QByteArray& bytes) {
    QFile f(Bank());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  // Gives an empty array when the file cannot be opened.
  QByteArray ReadRaw() {
    QFile f(Bank());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // A keyed bank whose table is made by the given statements.
  void WriteWithSql(const std::vector<const char*>& statements) {
    // Removing any earlier bank first means the statements build their table in a new file.
    QFile::remove(Bank());
    sqlite_cipher::Db db;
    ASSERT_TRUE(db.OpenForWriting(Bank(), kPassword));
    // Stops at the first statement that fails and reports it with the engine's last error.
    for (const char* s : statements) ASSERT_TRUE(db.Exec(s)) << s << ": " << db.LastError().toStdString();
  }
};

TEST_F(BankModule, ReadsBackEveryRowAndFieldInStoredOrder) {
  const auto written = Questions(12);
  Write(written);
  TDataModule_DB db(dir.path());  // no final separator: the module adds one
  EXPECT_EQ(db.BankPath(), dir.filePath("Tickets.dbs"));
  db.OpenQuestionBank();
  ASSERT_TRUE(db.IsOpen());
  EXPECT_EQ(db.Status(), Status::Usable);
  EXPECT_TRUE(db.StatusText().isEmpty());
  EXPECT_EQ(db.RecordCount(), 12);
  EXPECT_EQ(db.RecNo(), 1);
  // The query's columns come back as the writer's field list, in the same order.
  EXPECT_EQ(db.FieldNamesOfQuery(), questionbank::FieldNames());
  // Compares every row, in stored order, against what was written.
  EXPECT_EQ(questionbank::ReadQuestions(db), written);
  // No file is left beside the bank by the writer.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Tickets.dbs"});

  // Positioning by record number, and names read case-insensitively.
  ASSERT_TRUE(db.SetRecNo(3));
  // The lowercase name still finds VarGraph. Question 3 was given the overlay Q3V.
  EXPECT_EQ(db.FieldText("vargraph"), "Q3V");
  EXPECT_EQ(db.FieldText("VarText_2"), "");
  // Question 3 was written with RightAnswer 5, unlike the 1..3 of the other rows.
  EXPECT_EQ(db.FieldInt("RightAnswer"), 5);
  ASSERT_TRUE(db.SetRecNo(12));
  EXPECT_EQ(db.FieldText("QText"), "Вопрос 12");
}

TEST_F(BankModule, PositioningOutsideTheRowsKeepsTheRow) {
  Write(Questions(10));
  TDataModule_DB db(dir.path() + "/");
  db.OpenQuestionBank();
  ASSERT_TRUE(db.SetRecNo(4));
  // 0 and 11 lie just outside the rows 1..10. Each failed move must leave the query on row 4.
  for (int n : {0, -1, 11, 1000}) {
    EXPECT_FALSE(db.SetRecNo(n)) << n;
    EXPECT_EQ(db.RecNo(), 4) << n;
  }
  // An unknown name reads as absent, with empty text and zero.
  EXPECT_FALSE(db.HasField("NoSuchField"));
  EXPECT_EQ(db.FieldText("NoSuchField"), "");
  EXPECT_EQ(db.FieldInt("NoSuchField"), 0);
}

TEST_F(BankModule, ReopeningStartsAgainAtRowOne) {
  Write(Questions(10));
  TDataModule_DB db(dir.path());
  db.OpenQuestionBank();
  db.SetRecNo(7);
  // Opening again after moving to row 7 must put the query back on row 1.
  db.OpenQuestionBank();
  EXPECT_EQ(db.RecNo(), 1);
  EXPECT_EQ(db.FieldText("QText"), "Вопрос 1");
}

TEST_F(BankModule, TextsAreTrimmedAndBlankVariantsAreEmpty) {
  auto qs = Questions(10);
  // Leading tab and spaces, the trailing CR LF and a control character are all stripped on
  // reading.
  qs[0].QText = QStringLiteral("\t  Можно ли?\r\n\x01");
  // Variants made only of blanks (" \t ", "\n") read as empty.
  qs[0].VarText = {QStringLiteral("  Да "), QStringLiteral(" \t "), QStringLiteral("\n"), "", ""};
  Write(qs);
  TDataModule_DB db(dir.path());
  db.OpenQuestionBank();
  EXPECT_EQ(db.FieldText("QText"), "Можно ли?");
  EXPECT_EQ(db.FieldText("VarText_1"), "Да");
  EXPECT_EQ(db.FieldText("VarText_2"), "");
  EXPECT_EQ(db.FieldText("VarText_3"), "");
  // Inner blanks stay.
  EXPECT_EQ(questionbank::TrimField(" a \t b "), "a \t b");
}

// The bank is opened, read through and opened again. Its bytes must be unchanged and no other file
// may appear in the folder.
TEST_F(BankModule, OpeningNeverChangesTheFile) {
  Write(Questions(10));
  const QByteArray before = ReadRaw();
  {
    TDataModule_DB db(dir.path());
    db.OpenQuestionBank();
    ASSERT_TRUE(db.IsUsable());
    questionbank::ReadQuestions(db);
    db.OpenQuestionBank();
  }
  EXPECT_EQ(ReadRaw(), before);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Tickets.dbs"});
}

TEST_F(BankModule, IntegersAreReadFromTextAndRealColumnsToo) {
  // The columns have no declared types, so the row holds text, real and NULL values as inserted.
  // The table also lacks Clause and Explain and still opens.
  WriteWithSql(
      {"CREATE TABLE Tab_Tickets (QText, Aspect_43, Graph, VarGraph, RightAnswer, VarText_1, VarText_2, "
       "VarText_3, VarText_4, VarText_5, AutoRotation)",
       "INSERT INTO Tab_Tickets VALUES (' Q ', ' 1 ', 'G', NULL, 2.0, 'a', 'b', '', '', '', 'x')"});
  TDataModule_DB db(dir.path());
  db.OpenQuestionBank();
  ASSERT_TRUE(db.IsOpen());
  // ' 1 ' gives 1 despite its spaces, and the real 2.0 gives 2 as an integer and "2" as text.
  EXPECT_EQ(db.FieldInt("Aspect_43"), 1);
  EXPECT_EQ(db.FieldInt("RightAnswer"), 2);
  EXPECT_EQ(db.FieldInt("AutoRotation"), 0);  // not a number
  EXPECT_EQ(db.FieldText("VarGraph"), "");    // NULL
  EXPECT_EQ(db.FieldText("RightAnswer"), "2");
}

// A bank written before the clause and the explanation existed: the ticket
// plays from it as before, the two reading as empty.
TEST_F(BankModule, ABankWithoutTheRuleColumnsIsUsableAndReadsThemEmpty) {
  // The bank is written whole and then rebuilt through kWithoutRuleColumns: the other columns are
  // copied, the table dropped and the copy renamed.
  auto qs = Questions(10);
  Write(qs);
  {
    sqlite_cipher::Db db;
    ASSERT_TRUE(db.OpenForWriting(Bank(), kPassword));
    for (const char* sql : kWithoutRuleColumns)
      ASSERT_TRUE(db.Exec(sql)) << sql << ": " << db.LastError().toStdString();
  }
  TDataModule_DB db(dir.path());
  db.OpenQuestionBank();
  EXPECT_EQ(db.Status(), Status::Usable);
  EXPECT_TRUE(db.StatusText().isEmpty());
  EXPECT_FALSE(db.HasField("Clause"));
  EXPECT_FALSE(db.HasField("Explain"));
  // The expected rows are cleared of clause and explanation, since a bank without those columns
  // reads them as empty.
  for (auto& q : qs) q.Clause.clear(), q.Explain.clear();
  EXPECT_EQ(questionbank::ReadQuestions(db), qs);
}

// --- bad banks -------------------------------------------------------------

struct BadBank {
  const char* name;
  // Builds the bad bank in the fixture's folder before the module is made.
  std::function<void(BankModule&)> make;
  Status status;
  bool open;  // the query opened (the problem is in what it holds)
  // An empty text means only that some status text must be given, as checked further down.
  const char* text;
};

const BadBank kBadBanks[] = {
    {"missing file", [](BankModule&) {}, Status::NotFound, false, "Не найден файл вопросов: Tickets.dbs"},
    {"wrong password", [](BankModule& t) { t.Write(Questions(10), "tarolK"); }, Status::Unreadable, false,
     "Ошибка чтения файла: Tickets.dbs"},
    {"truncated to half",
     [](BankModule& t) {
       t.Write(Questions(10));
       QByteArray b = t.ReadRaw();
       t.WriteRaw(b.left(b.size() / 2));
     },
     Status::Unreadable, false, ""},
    {"truncated inside the first page",
     [](BankModule& t) {
       t.Write(Questions(10));
       t.WriteRaw(t.ReadRaw().left(700));
     },
     Status::Unreadable, false, ""},
    {"a flipped byte in the data",
     [](BankModule& t) {
       t.Write(Questions(10));
       QByteArray b = t.ReadRaw();
       // Flips bit 0x40 of the byte 100 from the end, so the damage falls inside the written data.
       b[b.size() - 100] = static_cast<char>(b[b.size() - 100] ^ 0x40);
       t.WriteRaw(b);
     },
     Status::Unreadable, false, ""},
    {"random bytes",
     [](BankModule& t) {
       QByteArray b(8192, '\0');
       // The fixed seed gives the same 8192 bytes on every run.
       QRandomGenerator rng(4);
       for (auto& c : b) c = static_cast<char>(rng.bounded(256));
       t.WriteRaw(b);
     },
     Status::Unreadable, false, ""},
    {"empty file", [](BankModule& t) { t.WriteRaw({}); }, Status::Unreadable, false, ""},
    {"a folder of that name", [](BankModule& t) { QDir(t.dir.path()).mkdir("Tickets.dbs"); }, Status::Unreadable, false,
     ""},
    {"no table", [](BankModule& t) { t.WriteWithSql({"CREATE TABLE Other (x)"}); }, Status::Unreadable, false, ""},
    {"a missing column",
     [](BankModule& t) {
       std::vector<const char*> sql = {
           "CREATE TABLE Tab_Tickets (QText, Aspect_43, Graph, VarGraph, RightAnswer, VarText_1, VarText_2, "
           "VarText_3, VarText_4, VarText_5)"};
       // Ten rows make sure only the missing AutoRotation column can fail this case. The query
       // then stays open.
       for (int i = 0; i < 10; ++i)
         sql.push_back("INSERT INTO Tab_Tickets VALUES ('Q', 1, 'G', '', 1, 'a', 'b', '', '', '')");
       t.WriteWithSql(sql);
     },
     Status::FieldMissing, true, "В файле вопросов Tickets.dbs нет поля AutoRotation"},
    {"fewer than ten rows", [](BankModule& t) { t.Write(Questions(9)); }, Status::TooFewRows, true,
     "В файле вопросов Tickets.dbs меньше десяти вопросов"},
    {"no rows", [](BankModule& t) { t.Write({}); }, Status::TooFewRows, true, ""},
};

// Inheriting the fixture lets each case's make call Write, WriteRaw and WriteWithSql on the
// running test.
class BadBankTest : public BankModule, public ::testing::WithParamInterface<BadBank> {};

TEST_P(BadBankTest, GivesAnUnusableAnswerWithoutACrash) {
  const BadBank& c = GetParam();
  c.make(*this);
  TDataModule_DB db(dir.path());
  db.OpenQuestionBank();
  EXPECT_EQ(db.Status(), c.status);
  EXPECT_FALSE(db.IsUsable());
  EXPECT_EQ(db.IsOpen(), c.open);
  if (*c.text) {
    EXPECT_EQ(db.StatusText(), QString::fromUtf8(c.text));
  }
  EXPECT_FALSE(db.StatusText().isEmpty());
  // A closed query answers every read with zero or empty, and refuses to move even to row 1.
  if (!c.open) {
    EXPECT_EQ(db.RecordCount(), 0);
    EXPECT_EQ(db.RecNo(), 0);
    EXPECT_FALSE(db.SetRecNo(1));
    EXPECT_FALSE(db.HasField("QText"));
    EXPECT_EQ(db.FieldText("QText"), "");
    EXPECT_EQ(db.FieldInt("RightAnswer"), 0);
  }
}

// Case names become test names with every non-alphanumeric character turned into '_', so "missing
// file" runs as missing_file.
INSTANTIATE_TEST_SUITE_P(Banks, BadBankTest, ::testing::ValuesIn(kBadBanks), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

TEST_F(BankModule, AFailedReopenClosesTheEarlierQuery) {
  Write(Questions(10));
  TDataModule_DB db(dir.path());
  db.OpenQuestionBank();
  ASSERT_TRUE(db.IsUsable());
  // The bank is rewritten with another password under the open query. The failed reopen must close
  // the query, not keep the earlier rows.
  Write(Questions(10), "other");
  db.OpenQuestionBank();
  EXPECT_FALSE(db.IsOpen());
  EXPECT_EQ(db.RecordCount(), 0);
  EXPECT_EQ(db.Status(), Status::Unreadable);
}

TEST_F(BankModule, AVanishedFileLeavesTheOpenQueryAsItWas) {
  Write(Questions(10));
  TDataModule_DB db(dir.path());
  db.OpenQuestionBank();
  db.SetRecNo(5);
  ASSERT_TRUE(QFile::remove(Bank()));
  // When the file is simply gone, a reopen keeps the open query on row 5. Compare this with the
  // unreadable file above, which closes it.
  db.OpenQuestionBank();
  EXPECT_TRUE(db.IsUsable());
  EXPECT_EQ(db.RecNo(), 5);
  EXPECT_EQ(db.FieldText("QText"), "Вопрос 5");
  // Closed, the same missing file is reported as missing.
  db.Close();
  db.OpenQuestionBank();
  EXPECT_EQ(db.Status(), Status::NotFound);
}

// A school's own bank replaces the program folder's whenever it is there,
// and a damaged one is refused, not passed over for the shipped one.
TEST_F(BankModule, ALocalBankIsTakenWhenThereAndRefusedWhenDamaged) {
  Write(Questions(10));
  QTemporaryDir school;
  const QString local = school.filePath("Tickets.dbs");
  TDataModule_DB db(dir.path());
  // A local bank is taken only when its file exists. Until then BankPath names the shipped bank.
  db.SetLocalBank(local);
  EXPECT_EQ(db.BankPath(), Bank());  // none yet: the shipped one
  db.OpenQuestionBank();
  EXPECT_TRUE(db.IsUsable());

  auto schoolQuestions = Questions(11);
  schoolQuestions[0].QText = "Вопрос школы";
  QString err;
  ASSERT_TRUE(questionbank::WriteBank(local, kPassword, schoolQuestions, &err)) << err.toStdString();
  EXPECT_EQ(db.BankPath(), local);
  db.OpenQuestionBank();
  EXPECT_TRUE(db.IsUsable());
  EXPECT_EQ(db.RecordCount(), 11);
  EXPECT_EQ(db.FieldText("QText"), "Вопрос школы");

  QFile damaged(local);
  // A local bank cut to a third of its size is reported unreadable. The shipped bank is not used
  // in its place.
  ASSERT_TRUE(damaged.resize(damaged.size() / 3));
  db.OpenQuestionBank();
  EXPECT_FALSE(db.IsUsable());
  EXPECT_EQ(db.Status(), Status::Unreadable);

  // Clearing the local path goes back to the shipped bank.
  db.SetLocalBank({});
  EXPECT_EQ(db.BankPath(), Bank());
}

// An upgrade of the package renames a new bank over the old one while a
// trainer runs; the trainer pinned its bank at the start and keeps asking
// that one, also once the name is gone or a school's bank has come.
TEST_F(BankModule, APinnedBankIsReadAsItWasAtThePin) {
  Write(Questions(10));
  QTemporaryDir school;
  TDataModule_DB db(dir.path());
  db.SetLocalBank(school.filePath("Tickets.dbs"));
  // The pin is taken before any change. After it, a new bank is renamed over the name from a side
  // file, and a school bank also appears.
  db.PinBank();
  auto newer = Questions(12);
  newer[0].QText = "Вопрос новой версии";
  QString err;
  const QString unpacked = dir.filePath("Tickets.dbs.dpkg-new");
  ASSERT_TRUE(questionbank::WriteBank(unpacked, kPassword, newer, &err)) << err.toStdString();
  ASSERT_EQ(::rename(QFile::encodeName(unpacked).constData(), QFile::encodeName(Bank()).constData()), 0);
  ASSERT_TRUE(questionbank::WriteBank(school.filePath("Tickets.dbs"), kPassword, newer, &err)) << err.toStdString();
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  // The first step leaves the renamed bank in place, the second removes the name. Both must still
  // read the ten pinned rows under the shipped path.
  for (const Step& step : {Step{"renamed over", [] {}}, Step{"removed", [this] { QFile::remove(Bank()); }}}) {
    SCOPED_TRACE(step.what);
    step.change();
    db.OpenQuestionBank();
    ASSERT_TRUE(db.IsUsable());
    EXPECT_EQ(db.RecordCount(), 10);
    EXPECT_EQ(db.FieldText("QText"), "Вопрос 1");
    EXPECT_EQ(db.BankPath(), Bank());
  }
  // No temporary copy is left behind.
  EXPECT_TRUE(QDir(QDir::tempPath()).entryList({"brimvale-bank-*"}).isEmpty());
}

// Unchanged, the pinned bank is read by its name as before, and damage done
// in place is seen (the pin keeps a file, not its bytes).
TEST_F(BankModule, AnUnchangedPinnedBankIsReadAsBefore) {
  Write(Questions(10));
  TDataModule_DB db(dir.path());
  db.PinBank();
  db.OpenQuestionBank();
  EXPECT_TRUE(db.IsUsable());
  QFile damaged(Bank());
  // Truncating the pinned file in place is seen on reopen, because the pin keeps the file, not a
  // copy of its bytes.
  ASSERT_TRUE(damaged.resize(damaged.size() / 3));
  db.OpenQuestionBank();
  EXPECT_EQ(db.Status(), Status::Unreadable);
}

TEST(BankModuleProgramWide, OneInstanceTakesTheProgramFolder) {
  // Every call returns the same instance.
  TDataModule_DB& a = DataModule_DB();
  EXPECT_EQ(&a, &DataModule_DB());
  a.SetProgramFolder("/nonexistent/brimvale/");
  // With a program folder that does not exist, the bank path is built from it and reported as not
  // found, with no rows.
  a.OpenQuestionBank();
  EXPECT_EQ(a.BankPath(), "/nonexistent/brimvale/Tickets.dbs");
  EXPECT_EQ(a.Status(), Status::NotFound);
  EXPECT_EQ(a.RecordCount(), 0);
}

}  // namespace
