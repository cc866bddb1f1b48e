/*
 * Wraps SQLCipher's C calls in two owners. Db holds one keyed connection and the last error text;
 * Stmt holds one prepared statement tied to a Db and writes its prepare and step errors into that
 * Db. A caller opens a Db, prepares a Stmt on it, then binds, steps, reads rows and resets.
 */
#include "questionbank/sqlite_cipher.h"

#include <QFile>

#ifndef SQLITE_HAS_CODEC
// Defined before the header so that the header declares sqlite3_key.
#define SQLITE_HAS_CODEC 1
#endif
#include <sqlcipher/sqlite3.h>

namespace sqlite_cipher {

Db::~Db() { Close(); }

void Db::Close() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool Db::Open(const QString& path, const QByteArray& key, int flags) {
  Close();
  // A plain file name, never a URI: the path cannot switch on options.
  const QByteArray name = QFile::encodeName(path);
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // open_v2 can hand back a handle even when it fails, and that handle still needs closing; no
    // handle at all means it could not allocate one.
    error_ = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    if (db) sqlite3_close_v2(db);
    return false;
  }
  db_ = db;
  if (sqlite3_key(db_, key.constData(), static_cast<int>(key.size())) != SQLITE_OK) {
    error_ = QString::fromUtf8(sqlite3_errmsg(db_));
    // Close leaves error_ alone, so the key error stays readable through LastError.
    Close();
    return false;
  }
  return true;
}

bool Db::OpenReadOnly(const QString& path, const QByteArray& key) { return Open(path, key, SQLITE_OPEN_READONLY); }

bool Db::OpenForWriting(const QString& path, const QByteArray& key) {
  return Open(path, key, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

bool Db::Exec(const char* sql) {
  if (!db_) return false;
  char* msg = nullptr;
  int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &msg);
  if (rc != SQLITE_OK) {
    // The message is allocated by SQLite and freed with sqlite3_free; without one, the generic
    // text for the code is used.
    error_ = msg ? QString::fromUtf8(msg) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_free(msg);
    return false;
  }
  return true;
}

Stmt::~Stmt() {
  if (st_) sqlite3_finalize(st_);
}

bool Stmt::Prepare(Db& db, const char* sql) {
  if (st_) sqlite3_finalize(st_);
  st_ = nullptr;
  // The Db is remembered even when preparation fails, and Step writes through it, so the Db must
  // outlive the statement's use.
  db_ = &db;
  if (!db.db_) return false;
  int rc = sqlite3_prepare_v2(db.db_, sql, -1, &st_, nullptr);
  if (rc != SQLITE_OK || !st_) {
    db.error_ = QString::fromUtf8(sqlite3_errmsg(db.db_));
    if (st_) sqlite3_finalize(st_);
    st_ = nullptr;
    return false;
  }
  return true;
}

QStringList Stmt::ColumnNames() const {
  QStringList names;
  if (!st_) return names;
  const int n = sqlite3_column_count(st_);
  for (int i = 0; i < n; ++i) {
    const char* c = sqlite3_column_name(st_, i);
    names << (c ? QString::fromUtf8(c) : QString());
  }
  return names;
}

int Stmt::Step() {
  if (!st_) return SQLITE_MISUSE;
  int rc = sqlite3_step(st_);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE && db_ && db_->db_)
    db_->error_ = QString::fromUtf8(sqlite3_errmsg(db_->db_));
  return rc;
}

std::vector<QVariant> Stmt::RowValues() const {
  std::vector<QVariant> values;
  if (!st_) return values;
  const int n = sqlite3_column_count(st_);
  values.reserve(n);
  for (int i = 0; i < n; ++i) {
    switch (sqlite3_column_type(st_, i)) {
      case SQLITE_INTEGER: values.emplace_back(static_cast<qlonglong>(sqlite3_column_int64(st_, i))); break;
      case SQLITE_FLOAT: values.emplace_back(sqlite3_column_double(st_, i)); break;
      case SQLITE_TEXT: {
        // Text is read before its byte count, the order SQLite requires; an empty value gives "",
        // a non-null QString, which keeps it apart from a NULL column.
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
        const int len = sqlite3_column_bytes(st_, i);
        values.emplace_back(t ? QString::fromUtf8(t, len) : QString(""));
        break;
      }
      case SQLITE_BLOB: {
        // A zero-length blob comes back as a null pointer; QByteArray("") keeps it distinct from
        // NULL.
        const void* b = sqlite3_column_blob(st_, i);
        const int len = sqlite3_column_bytes(st_, i);
        values.emplace_back(b ? QByteArray(static_cast<const char*>(b), len) : QByteArray(""));
        break;
      }
      default: values.emplace_back(); break;
    }
  }
  return values;
}

bool Stmt::Bind(int index, const QVariant& value) {
  if (!st_) return false;
  int rc;
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool: rc = sqlite3_bind_int64(st_, index, value.toLongLong()); break;
    case QMetaType::Double: rc = sqlite3_bind_double(st_, index, value.toDouble()); break;
    default:
      if (value.isNull()) {
        rc = sqlite3_bind_null(st_, index);
      } else {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is freed at the end of this
        // branch; unsigned 64-bit values also land here and bind as text.
        const QByteArray utf8 = value.toString().toUtf8();
        rc = sqlite3_bind_text(st_, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
      }
      break;
  }
  return rc == SQLITE_OK;
}

bool Stmt::Reset() {
  if (!st_) return false;
  // Bindings are cleared before the reset, so a reused statement starts with every parameter NULL.
  sqlite3_clear_bindings(st_);
  return sqlite3_reset(st_) == SQLITE_OK;
}

}  // namespace sqlite_cipher
