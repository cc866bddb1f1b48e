// libFuzzer target: the settings file's text format, read and written (no
// file is touched). Whatever the file holds, reading must not fail, and the
// text written from it must read back with the written values, every other
// value of the key kept as it was to the byte (name and data), and must
// come out the same when written again. A text the store would leave
// unwritten must be the very text it would have written.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "sound/reg_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const soundstore::RegKeyView before(bytes);
  for (const char* name : {"Beep_On", "Beep_From_SysSpeaker", "Beep_From_Auduo", "Sound_From_WinAPI"})
    (void)before.Read(QString::fromLatin1(name));

  const uint32_t on = size > 0 ? data[0] : 7;
  const std::vector<std::pair<QString, uint32_t>> dwords{{QStringLiteral("Beep_On"), on},
                                                         {QStringLiteral("Beep_From_Auduo"), 0xFFFFFFFFu}};
  const QByteArray written = soundstore::UpdateDwords(bytes, dwords);
  if (before.Rewritten(dwords).value_or(bytes) != written) abort();
  const soundstore::RegKeyView after(written);
  if (!after.FileValid() || !after.KeyExists()) abort();
  for (const auto& [name, value] : dwords) {
    const soundstore::ValueRead r = after.Read(name);
    if (r.kind != soundstore::ValueKind::Dword || r.value != value) abort();
  }
  if (before.FileValid()) {
    const auto kept = after.Values();
    for (const auto& [name, value] : before.Values()) {
      bool ours = false;
      // Our names are ASCII, and only ASCII letters match without regard to
      // case.
      for (const auto& d : dwords) ours = ours || name.compare(d.first.toUtf8(), Qt::CaseInsensitive) == 0;
      if (ours) continue;
      if (std::find(kept.begin(), kept.end(), std::pair(name, value)) == kept.end()) abort();
    }
  }
  if (soundstore::UpdateDwords(written, dwords) != written) abort();
  return 0;
}
