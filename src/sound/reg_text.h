#pragma once
// The registry export format the sound settings are kept in, as text: what
// a file says about one key, and the text with values stored in it. Pure:
// no file is touched here (sound/store.h reads and writes the file).
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Tarvonel\Brimvale]
//   "Beep_On"=dword:00000001
//
// Value types are kept: a string where a DWORD is read is a read error.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace soundstore {

// The key both programs pass; the leading "\" makes it absolute from
// HKEY_CURRENT_USER.
inline constexpr char kKeyPath[] = "\\Software\\Tarvonel\\Brimvale\\";

enum class ValueKind {
  Missing,  // no such value under the key (or no key)
  Dword,    // REG_DWORD of 4 bytes
  Other,    // any other type or size, or a value line that cannot be read
};

struct ValueRead {
  ValueKind kind = ValueKind::Missing;
  uint32_t value = 0;
};

// Values to store as REG_DWORD, by name.
using Dwords = std::vector<std::pair<QString, uint32_t>>;

struct Document;

// What a registry file says about one key. The text is taken apart once,
// in time linear in its size, whatever its values repeat or delete.
class RegKeyView {
 public:
  // keyPath like kKeyPath, relative to HKEY_CURRENT_USER.
  explicit RegKeyView(const QByteArray& fileBytes, const char* keyPath = kKeyPath);
  RegKeyView(RegKeyView&&) noexcept;
  RegKeyView& operator=(RegKeyView&&) noexcept;
  ~RegKeyView();

  // The text has the export header and could be taken apart. A damaged
  // file reads as one without the key.
  bool FileValid() const;
  bool KeyExists() const;
  // Value names are matched as the registry does for ASCII letters,
  // without regard to their case; every other byte must be the same.
  ValueRead Read(const QString& name) const;
  // The key's values as (name, data text after the "="), in file order.
  // Names are the bytes between the quotes with the escapes undone, in the
  // file's own encoding (ANSI and UTF-8 files as they stand; UTF-16 files
  // as UTF-8, with an unpaired surrogate kept as its three-byte form), so
  // that names no code page can show still differ.
  std::vector<std::pair<QByteArray, QByteArray>> Values() const;
  // The file's bytes with dwords stored, as UpdateDwords gives them; nullopt
  // when that would be the file exactly as it is (a valid file that already
  // holds these values), so that an unchanged file need not be written.
  std::optional<QByteArray> Rewritten(const Dwords& dwords) const;

 private:
  std::unique_ptr<Document> d_;
};

// The file text with the key created when missing and each (name, value)
// stored as REG_DWORD, replacing a value of the same name whatever its type.
// Everything else in the text is kept, other values to the byte, in the
// file's encoding; a damaged text is replaced by a new one that holds only
// the key.
QByteArray UpdateDwords(const QByteArray& fileBytes, const Dwords& dwords, const char* keyPath = kKeyPath);

}  // namespace soundstore
