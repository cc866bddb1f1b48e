#include "questionbank/tickets_db.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <climits>

#include "questionbank/bank_password.h"
#include "questionbank/sqlite_cipher.h"

namespace questionbank {

namespace {
bool IsTrimmed(QChar c) { return c.unicode() <= 0x20 || c.category() == QChar::Other_Control; }
}  // namespace

QString TrimField(const QString& text) {
  qsizetype b = 0, e = text.size();
  while (b < e && IsTrimmed(text[b])) ++b;
  while (e > b && IsTrimmed(text[e - 1])) --e;
  return text.mid(b, e - b);
}

Question ReadQuestion(const TDataModule_DB& db) {
  Question q;
  for (const QuestionField& f : QuestionFields()) {
    const QString name = f.Name();
    if (f.IsOptional() && !db.HasField(name)) continue;  // an older bank: left empty
    f.Set(q, f.IsText() ? QVariant(db.FieldText(name)) : QVariant(db.FieldInt(name)));
  }
  return q;
}

std::vector<Question> ReadQuestions(TDataModule_DB& db) {
  std::vector<Question> out;
  const int saved = db.RecNo();
  for (int n = 1; n <= db.RecordCount(); ++n) {
    db.SetRecNo(n);
    out.push_back(ReadQuestion(db));
  }
  if (saved > 0) db.SetRecNo(saved);
  return out;
}

}  // namespace questionbank

struct TDataModule_DB::Impl {
  QString folder;
  QString localBank;
  bool open = false;
  // Whether the last OpenQuestionBank found no file while nothing was open.
  bool notFound = true;
  QStringList columns;
  std::vector<std::vector<QVariant>> rows;
  int recNo = 0;
  // The bank as it was at the start (PinBank), and the name it had then.
  int pinnedFd = -1;
  QString pinnedPath;

  int Column(const QString& name) const {
    for (int i = 0; i < columns.size(); ++i)
      if (columns[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
  }
  const QVariant* Value(const QString& name) const {
    if (!open || recNo < 1 || recNo > static_cast<int>(rows.size())) return nullptr;
    int c = Column(name);
    if (c < 0) return nullptr;
    return &rows[recNo - 1][c];
  }
  void Take(QStringList c, std::vector<std::vector<QVariant>> r) {
    columns = std::move(c);
    rows = std::move(r);
    open = true;
    recNo = rows.empty() ? 0 : 1;
  }
  void Clear() {
    open = false;
    columns.clear();
    rows.clear();
    recNo = 0;
  }
};

TDataModule_DB::TDataModule_DB() : d(std::make_unique<Impl>()) {}
TDataModule_DB::TDataModule_DB(const QString& programFolder) : TDataModule_DB() { SetProgramFolder(programFolder); }
TDataModule_DB::~TDataModule_DB() {
  if (d->pinnedFd >= 0) ::close(d->pinnedFd);
}

void TDataModule_DB::SetProgramFolder(const QString& folder) {
  d->folder = folder;
  if (!d->folder.isEmpty() && !d->folder.endsWith('/') && !d->folder.endsWith('\\')) d->folder += '/';
}
QString TDataModule_DB::ProgramFolder() const { return d->folder; }
void TDataModule_DB::SetLocalBank(const QString& path) { d->localBank = path; }
QString TDataModule_DB::BankPath() const {
  if (d->pinnedFd >= 0) return d->pinnedPath;
  if (!d->localBank.isEmpty() && QFileInfo::exists(d->localBank)) return d->localBank;
  return d->folder + questionbank::kBankFileName;
}

namespace {

// Reads the fixed query's columns and rows from the bank at path; false on
// any error.
bool ReadBank(const QString& path, QStringList& columns, std::vector<std::vector<QVariant>>& rows) {
  sqlite_cipher::Db db;
  if (!db.OpenReadOnly(path, QByteArray(BRIMVALE_BANK_PASSWORD))) return false;
  // The query is fixed text: nothing from outside ever becomes part of it.
  sqlite_cipher::Stmt q;
  if (!q.Prepare(db, "select *\nfrom \"Tab_Tickets\" T1")) return false;
  columns = q.ColumnNames();
  for (;;) {
    int rc = q.Step();
    if (rc == sqlite_cipher::kRow) {
      rows.push_back(q.RowValues());
    } else if (rc == sqlite_cipher::kDone) {
      return true;
    } else {
      return false;  // damaged page or any other read error
    }
  }
}

// Whether path still names the file open as fd (same file, unchanged).
bool SameFile(const QString& path, int fd) {
  struct stat a {
  }, b{};
  if (::stat(QFile::encodeName(path).constData(), &a) != 0 || fstat(fd, &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// A private copy of the file open as fd, for the bank's reader, which opens
// files by name only. false when it cannot be made.
bool CopyOf(int fd, QTemporaryFile& copy) {
  if (!copy.open()) return false;
  char buf[65536];
  off_t at = 0;
  for (;;) {
    const ssize_t n = pread(fd, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    if (copy.write(buf, n) != n) return false;
    at += n;
  }
  return copy.flush();
}

}  // namespace

void TDataModule_DB::PinBank() {
  if (d->pinnedFd >= 0) return;
  const QString path = BankPath();
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return;
  }
  d->pinnedFd = fd;
  d->pinnedPath = path;
}

void TDataModule_DB::OpenQuestionBank() {
  const QString path = BankPath();
  if (d->pinnedFd < 0) {
    QFileInfo info(path);
    if (!info.exists()) {
      // A bank that vanished keeps what was open; only a closed query learns
      // that there is no file.
      if (!d->open) d->notFound = true;
      return;
    }
    d->notFound = false;
    d->Clear();
    if (!info.isFile()) return;
    QStringList columns;
    std::vector<std::vector<QVariant>> rows;
    if (!ReadBank(path, columns, rows)) return;  // the query stays closed
    d->Take(std::move(columns), std::move(rows));
    return;
  }
  // The bank pinned at the start: read by its name while the name still
  // means that file, else from a copy of it (the package's upgrade, or the
  // school, put another one there meanwhile).
  d->notFound = false;
  d->Clear();
  QStringList columns;
  std::vector<std::vector<QVariant>> rows;
  if (SameFile(path, d->pinnedFd)) {
    if (!ReadBank(path, columns, rows)) return;
    // Replaced while it was read: read the copy instead.
    if (SameFile(path, d->pinnedFd)) {
      d->Take(std::move(columns), std::move(rows));
      return;
    }
    columns.clear();
    rows.clear();
  }
  QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/brimvale-bank-XXXXXX"));
  if (!CopyOf(d->pinnedFd, copy) || !ReadBank(copy.fileName(), columns, rows)) return;
  d->Take(std::move(columns), std::move(rows));
}

void TDataModule_DB::Close() { d->Clear(); }
bool TDataModule_DB::IsOpen() const { return d->open; }
int TDataModule_DB::RecordCount() const { return d->open ? static_cast<int>(d->rows.size()) : 0; }

bool TDataModule_DB::SetRecNo(int n) {
  if (!d->open || n < 1 || n > static_cast<int>(d->rows.size())) return false;
  d->recNo = n;
  return true;
}
int TDataModule_DB::RecNo() const { return d->open ? d->recNo : 0; }

bool TDataModule_DB::HasField(const QString& name) const { return d->open && d->Column(name) >= 0; }

QString TDataModule_DB::FieldText(const QString& name) const {
  const QVariant* v = d->Value(name);
  if (!v || v->isNull()) return {};
  if (v->typeId() == QMetaType::QByteArray) return questionbank::TrimField(QString::fromUtf8(v->toByteArray()));
  return questionbank::TrimField(v->toString());
}

int TDataModule_DB::FieldInt(const QString& name) const {
  const QVariant* v = d->Value(name);
  if (!v || v->isNull()) return 0;
  switch (v->typeId()) {
    case QMetaType::LongLong: {
      qlonglong x = v->toLongLong();
      if (x > INT_MAX || x < INT_MIN) return 0;
      return static_cast<int>(x);
    }
    case QMetaType::Double: {
      double x = v->toDouble();
      if (!(x <= INT_MAX && x >= INT_MIN)) return 0;  // NaN lands here too
      return static_cast<int>(x);
    }
    default: {
      bool ok = false;
      int x = questionbank::TrimField(v->toString()).toInt(&ok);
      return ok ? x : 0;
    }
  }
}

QStringList TDataModule_DB::FieldNamesOfQuery() const { return d->open ? d->columns : QStringList(); }

TDataModule_DB::BankStatus TDataModule_DB::Status() const {
  if (!d->open) return d->notFound ? BankStatus::NotFound : BankStatus::Unreadable;
  for (const questionbank::QuestionField& f : questionbank::QuestionFields())
    if (!f.IsOptional() && d->Column(f.Name()) < 0) return BankStatus::FieldMissing;
  if (d->rows.size() < 10) return BankStatus::TooFewRows;
  return BankStatus::Usable;
}

QString TDataModule_DB::StatusText() const {
  const QString file = questionbank::kBankFileName;
  switch (Status()) {
    case BankStatus::Usable: return {};
    case BankStatus::NotFound: return QStringLiteral("Не найден файл вопросов: %1").arg(file);
    case BankStatus::Unreadable: return QStringLiteral("Ошибка чтения файла: %1").arg(file);
    case BankStatus::FieldMissing:
      for (const questionbank::QuestionField& f : questionbank::QuestionFields())
        if (!f.IsOptional() && d->Column(f.Name()) < 0)
          return QStringLiteral("В файле вопросов %1 нет поля %2").arg(file, f.Name());
      return {};
    case BankStatus::TooFewRows: return QStringLiteral("В файле вопросов %1 меньше десяти вопросов").arg(file);
  }
  return {};
}

TDataModule_DB& DataModule_DB() {
  static TDataModule_DB module;
  return module;
}
