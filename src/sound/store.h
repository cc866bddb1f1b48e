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
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace soundstore {

// The key both programs pass; the leading "\" makes it absolute from
// HKEY_CURRENT_USER.
inline constexpr char kKeyPath[] = "\\Software\\Tarvonel\\Brimvale\\";

// The four values under the key, as both programs name them (the stored
// spelling "Auduo" is kept: files in use have it).
inline constexpr char kBeepOn[] = "Beep_On";
inline constexpr char kBeepFromSysSpeaker[] = "Beep_From_SysSpeaker";
inline constexpr char kBeepFromAuduo[] = "Beep_From_Auduo";
inline constexpr char kSoundFromWinAPI[] = "Sound_From_WinAPI";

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
  // Value names are matched as the registry does for ASCII letters,
  // without regard to their case; every other byte must be the same.
  ValueRead Read(const QString& name) const;
  // The key's values as (name, data text after the "="), in file order.
  // Names are the bytes between the quotes with the escapes undone, in the
  // file's own encoding (ANSI and UTF-8 files as they stand; UTF-16 files
  // as UTF-8, with an unpaired surrogate kept as its three-byte form), so
  // that names no code page can show still differ.
  const std::vector<std::pair<QByteArray, QByteArray>>& Values() const { return values_; }

 private:
  bool valid_ = false;
  bool keyExists_ = false;
  std::vector<std::pair<QByteArray, QByteArray>> values_;
};

// The file text with the key created when missing and each (name, value)
// stored as REG_DWORD, replacing a value of the same name whatever its type.
// Everything else in the text is kept, other values to the byte, in the
// file's encoding; a damaged text is replaced by a new one that holds only
// the key.
QByteArray UpdateDwords(const QByteArray& fileBytes, const std::vector<std::pair<QString, uint32_t>>& dwords,
                        const char* keyPath = kKeyPath);

// ---- The file ----

// What a write came to: done, or why not, in words for the operator's log.
struct Outcome {
  bool ok = false;
  QString problem;  // empty when ok
  operator bool() const { return ok; }
};

// A writer waits at most limit for another writer's lock (2 s unless set),
// and gives up at once when stopWaiting (may be null) returns true; it then
// reads the file without the lock and writes nothing.
void SetLockWait(std::chrono::milliseconds limit, bool (*stopWaiting)());

// The file's bytes; nullopt when it does not exist or cannot be read.
std::optional<QByteArray> ReadSettingsFile(const QString& path);

// Stores the values under the key in the file at path, creating the file
// and its folder when missing. While a lock file beside path is held, the
// file is read and the new text goes to a temporary file of the writer's
// own that is renamed over the old one, so a concurrent writer's values
// are kept and no reader ever sees half a file. When path is a symbolic
// link (or a chain of them) the file it ends at is written and the links
// stay. A file that is not in registry format is first kept under the name
// "<file>.unreadable-<UTC time>" (never over an earlier one, and only once
// for the same text). A text larger than the reading limit (1 MiB) is not
// written. A new file gets the mode the umask gives; a file replaced keeps
// its mode. Not ok on any error; the old file then stays as it was.
Outcome WriteDwords(const QString& path, const std::vector<std::pair<QString, uint32_t>>& dwords);

// ---- Boolean settings, as both programs keep them ----

struct BoolSetting {
  const char* name;
  bool* value;
};

// Reads the settings in order from the key, when the file holds it: a
// value that exists sets its setting (true when not 0); the first read
// error ends the reading, so the settings after it keep what they held.
void LoadBoolSettings(const QString& path, std::span<const BoolSetting> settings);
// Writes every setting as REG_DWORD 0 or 1, as WriteDwords does. false on
// any error.
Outcome SaveBoolSettings(const QString& path, std::span<const BoolSetting> settings);
// LoadBoolSettings of `read`, then SaveBoolSettings of `write`, from one
// reading of the file under the writers' lock: a start reads and takes the
// file apart once. When the file cannot be locked, the values are still
// read, nothing is written, and the result is not ok.
Outcome LoadAndSaveBoolSettings(const QString& path, std::span<const BoolSetting> read,
                                std::span<const BoolSetting> write);

}  // namespace soundstore
