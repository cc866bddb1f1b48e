// libFuzzer target: arbitrary bytes become Tickets.dbs for the data module.
//
// The first byte picks the way. Even: the bytes themselves are the file, as
// a damaged or foreign file would be. Odd: the bytes describe a table
// (which of the fields exist, how many rows, values of every type including
// NULL, blobs and invalid UTF-8) that is written as a properly keyed bank,
// so that the reader's handling of what a bank holds is reached too; random
// bytes alone never get past the cipher's page check.
//
// Whatever the input, the module must not crash, and its answers must agree:
// a closed query has no rows, a usable bank has every field and ten rows.
#include <sqlcipher/sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "questionbank/bank_password.h"
#include "questionbank/bank_source.h"
#include "questionbank/tickets_db.h"

namespace {

// Made once and removed at exit; never freed, so the exit handler can
// still use it.
const std::filesystem::path& Folder() {
  static const std::filesystem::path* dir = [] {
    auto* d = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                        ("brimvale_fuzz_bank_" + std::to_string(getpid())));
    std::filesystem::create_directories(*d);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(Folder(), ec);
    });
    return d;
  }();
  return *dir;
}

struct Reader {
  const uint8_t* p;
  size_t n;
  bool Empty() const { return n == 0; }
  uint8_t Byte() {
    if (!n) return 0;
    --n;
    return *p++;
  }
};

// The column names a generated table may have: the fields, a case variant
// and a stranger.
const char* const kColumns[] = {"QText",        "Aspect_43", "Graph",     "VarGraph",  "RightAnswer",
                                "VarText_1",    "VarText_2", "VarText_3", "VarText_4", "VarText_5",
                                "AutoRotation", "qtext",     "Extra"};
constexpr int kColumnCount = sizeof(kColumns) / sizeof(kColumns[0]);

void WriteTable(const std::string& path, Reader in) {
  const uint8_t lo = in.Byte();
  const uint16_t mask = static_cast<uint16_t>(lo | (in.Byte() << 8));
  const bool rightTable = !(in.Byte() & 0x80);
  const int rows = in.Byte() % 16;
  std::vector<const char*> cols;
  for (int c = 0; c < kColumnCount; ++c)
    if (mask & (1u << c)) cols.push_back(kColumns[c]);
  // "qtext" beside "QText" would be a duplicate column; SQLite refuses it,
  // which is a fine input too (no table).
  if (cols.empty()) cols.push_back("Extra");

  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return;
  }
  const char* key = BRIMVALE_BANK_PASSWORD;
  sqlite3_key(db, key, static_cast<int>(std::char_traits<char>::length(key)));
  // A scratch file: no journal, no waiting for the disk.
  sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
  // Identifiers come from the fixed list above only.
  std::string create = std::string("CREATE TABLE ") + (rightTable ? "\"Tab_Tickets\"" : "\"Other\"") + " (";
  std::string insert = std::string("INSERT INTO ") + (rightTable ? "\"Tab_Tickets\"" : "\"Other\"") + " VALUES (";
  for (size_t c = 0; c < cols.size(); ++c) {
    create += std::string(c ? ", \"" : "\"") + cols[c] + "\"";
    insert += c ? ", ?" : "?";
  }
  create += ")";
  insert += ")";
  if (sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, insert.c_str(), -1, &st, nullptr) == SQLITE_OK) {
      for (int r = 0; r < rows; ++r) {
        for (size_t c = 0; c < cols.size(); ++c) {
          const int i = static_cast<int>(c) + 1;
          switch (in.Byte() % 5) {
            case 0: sqlite3_bind_null(st, i); break;
            case 1: {
              const uint64_t base = in.Byte();
              const uint64_t shifted = base << (in.Byte() % 56);
              sqlite3_bind_int64(st, i, static_cast<int64_t>(shifted) - 128);
              break;
            }
            case 2: {
              const double vals[] = {
                  0.0, -1.5, 3.0, 1e300, -1e300, 2147483648.0, std::numeric_limits<double>::infinity()};
              sqlite3_bind_double(st, i, vals[in.Byte() % 7]);
              break;
            }
            case 3:
            case 4: {
              std::string bytes;
              for (int len = in.Byte() % 48; len > 0 && !in.Empty(); --len)
                bytes.push_back(static_cast<char>(in.Byte()));
              if (in.Byte() & 1)
                sqlite3_bind_text(st, i, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
              else
                sqlite3_bind_blob(st, i, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
              break;
            }
          }
        }
        sqlite3_step(st);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
      }
      sqlite3_finalize(st);
    }
  }
  sqlite3_close_v2(db);
}

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

// Key derivation costs a shipped bank 64000 rounds, which the sanitizers
// make take half a second per open. The fuzzer lowers the process-wide
// default for every connection, the module's included: the cipher, the page
// checks and everything the module does with the rows stay the same.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
    sqlite3_exec(db, "PRAGMA cipher_default_kdf_iter = 2", nullptr, nullptr, nullptr);
  sqlite3_close_v2(db);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path& dir = Folder();
  const std::string bank = (dir / "Tickets.dbs").string();
  std::filesystem::remove(bank);
  Reader in{data, size};
  if (in.Byte() & 1) {
    WriteTable(bank, in);
  } else if (FILE* f = std::fopen(bank.c_str(), "wb")) {
    if (size > 1) std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
  }

  TDataModule_DB db(QString::fromStdString(dir.string()));
  db.OpenQuestionBank();
  const auto status = db.Status();
  const int count = db.RecordCount();
  if (!db.IsOpen()) {
    Check(count == 0 && db.RecNo() == 0 && !db.SetRecNo(1));
    Check(status == TDataModule_DB::BankStatus::Unreadable);
  }
  if (status == TDataModule_DB::BankStatus::Usable) {
    Check(count >= 10);
    for (const questionbank::QuestionField& f : questionbank::QuestionFields())
      Check(f.IsOptional() || db.HasField(f.Name()));
  }
  Check(db.StatusText().isEmpty() == (status == TDataModule_DB::BankStatus::Usable));
  // Every row and field, as the ticket screen would read them.
  const auto rows = questionbank::ReadQuestions(db);
  Check(static_cast<int>(rows.size()) == count);
  for (const auto& q : rows) {
    Check(q.QText == questionbank::TrimField(q.QText));
    (void)questionbank::Validate({q});
  }
  db.SetRecNo(count + 1);
  db.FieldText("Extra");
  db.Close();
  std::filesystem::remove(bank);
  return 0;
}
