#pragma once
// A thin owner of an encrypted SQLite connection and its statements, used
// by the data module and by the bank builder. Every call reports failure by
// its result; nothing throws.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sqlite_cipher {

inline constexpr int kRow = 100;   // SQLITE_ROW
inline constexpr int kDone = 101;  // SQLITE_DONE

class Db {
 public:
  Db() = default;
  ~Db();
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  // An existing file, read-only, keyed. A wrong key is only noticed by the
  // first statement.
  bool OpenReadOnly(const QString& path, const QByteArray& key);
  // A new, keyed file for writing (created when missing).
  bool OpenForWriting(const QString& path, const QByteArray& key);
  // Fixed statements only: the text must not carry outside input.
  bool Exec(const char* sql);
  void Close();
  QString LastError() const { return error_; }
  sqlite3* handle() const { return db_; }

 private:
  bool Open(const QString& path, const QByteArray& key, int flags);
  sqlite3* db_ = nullptr;
  QString error_;
  friend class Stmt;
};

class Stmt {
 public:
  Stmt() = default;
  ~Stmt();
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  bool Prepare(Db& db, const char* sql);
  QStringList ColumnNames() const;
  // kRow, kDone, or an SQLite error code.
  int Step();
  // The current row: integers as qlonglong, reals as double, texts as
  // QString (UTF-8), blobs as QByteArray, NULL as a null QVariant.
  std::vector<QVariant> RowValues() const;
  // 1-based parameter index; QString binds text, integral types integer.
  bool Bind(int index, const QVariant& value);
  bool Reset();

 private:
  sqlite3_stmt* st_ = nullptr;
  Db* db_ = nullptr;
};

}  // namespace sqlite_cipher
