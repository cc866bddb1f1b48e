#pragma once
// The sound settings as they are stored: one registry key with REG_DWORD
// values, kept on Linux in a per-user file in the Windows registry export
// format, so that an administrator can import the same file with regedit:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Tarvonel\Brimvale]
//   "Beep_On"=dword:00000001
//
// Both programs use this and nothing else of each other. Value types are
// kept: a string where a DWORD is read is a read error.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace soundstore {

// The key both programs pass; the leading "\" makes it absolute from
// HKEY_CURRENT_USER.
inline constexpr char kKeyPath[] = "\\Software\\Tarvonel\\Brimvale\\";

// $XDG_CONFIG_HOME/Tarvonel/Brimvale.reg, with ~/.config when the variable
// is unset, empty or not an absolute path.
QString SettingsFilePath();

// ---- The text format (pure; no file access) ----

enum class ValueKind {
  Missing,  // no such value under the key (or no key)
  Dword,    // REG_DWORD of 4 bytes
  Other,    // any other type or size, or a value line that cannot be read
};

struct ValueRead {
  ValueKind kind = ValueKind::Missing;
  uint32_t value = 0;
};

// What a registry file says about one key.
class RegKeyView {
 public:
  // keyPath like kKeyPath, relative to HKEY_CURRENT_USER.
  RegKeyView(const QByteArray& fileBytes, const char* keyPath = kKeyPath);

  // The text has the export header and could be taken apart. A damaged
  // file reads as one without the key.
  bool FileValid() const { return valid_; }
  bool KeyExists() const { return keyExists_; }
  // Value names are matched without regard to case, as the registry does.
  ValueRead Read(const QString& name) const;
  // The key's values as (name, data text after the "="), in file order.
  const std::vector<std::pair<QString, QByteArray>>& Values() const { return values_; }

 private:
  bool valid_ = false;
  bool keyExists_ = false;
  std::vector<std::pair<QString, QByteArray>> values_;
};

// The file text with the key created when missing and each (name, value)
// stored as REG_DWORD, replacing a value of the same name whatever its type.
// Everything else in the text is kept; a damaged text is replaced by a new
// one that holds only the key.
QByteArray UpdateDwords(const QByteArray& fileBytes, const std::vector<std::pair<QString, uint32_t>>& dwords,
                        const char* keyPath = kKeyPath);

// ---- The file ----

// The file's bytes; nullopt when it does not exist or cannot be read.
std::optional<QByteArray> ReadSettingsFile(const QString& path);

// Stores the values under the key in the file at path, creating the file
// and its folder when missing. The new text goes to a temporary file that
// is renamed over the old one while a lock file is held, so a concurrent
// writer's values are kept and no reader ever sees half a file. false on
// any error; the old file then stays as it was.
bool WriteDwords(const QString& path, const std::vector<std::pair<QString, uint32_t>>& dwords);

// ---- Boolean settings, as both programs keep them ----

struct BoolSetting {
  const char* name;
  bool* value;
};

// Reads the settings in order from the key, when the file holds it: a
// value that exists sets its setting (true when not 0); the first read
// error ends the reading, so the settings after it keep what they held.
void LoadBoolSettings(const QString& path, std::span<const BoolSetting> settings);
// Writes every setting as REG_DWORD 0 or 1. false on any error.
bool SaveBoolSettings(const QString& path, std::span<const BoolSetting> settings);

}  // namespace soundstore
