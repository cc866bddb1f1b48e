#pragma once
// The sound settings as they are stored: one registry key with REG_DWORD
// values, kept on Linux in a per-user file in the Windows registry export
// format (sound/reg_text.h), so that an administrator can import the same
// file with regedit. This side is the file: where it lives, its lock, and
// writes that are never seen half done.
//
// Both programs use this and nothing else of each other.
#include <QByteArray>
#include <QString>
#include <chrono>
#include <optional>
#include <span>

#include "sound/reg_text.h"

namespace soundstore {

// The four values under the key, as both programs name them (the stored
// spelling "Auduo" is kept: files in use have it).
inline constexpr char kBeepOn[] = "Beep_On";
inline constexpr char kBeepFromSysSpeaker[] = "Beep_From_SysSpeaker";
inline constexpr char kBeepFromAuduo[] = "Beep_From_Auduo";
inline constexpr char kSoundFromWinAPI[] = "Sound_From_WinAPI";
// Whether the trainer reads its questions aloud (0 or 1; 0 when missing).
inline constexpr char kReadAloud[] = "Read_Aloud";
// Not a sound setting, and soundsetup neither shows nor writes it: 0 keeps
// no record of the tickets (results database and log line); missing, on.
inline constexpr char kKeepResults[] = "Keep_Results";

// $XDG_CONFIG_HOME/Tarvonel/Brimvale.reg, with ~/.config when the variable
// is unset, empty or not an absolute path.
QString SettingsFilePath();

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
Outcome WriteDwords(const QString& path, const Dwords& dwords);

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
