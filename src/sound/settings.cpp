#include "sound/settings.h"

#include <array>

#include "platform/system_log.h"
#include "sound/store.h"

SoundSettings& CurrentSoundSettings() {
  static SoundSettings settings;
  return settings;
}

namespace {

// The program goes on with what it could read; the operator learns why
// the file was not taken or written.
void LogProblem(const soundstore::Outcome& outcome) {
  if (!outcome.ok)
    platform::SystemLog(platform::LogPriority::Warning, QStringLiteral("sound settings: ") + outcome.problem);
}

// What brimvale writes back: the three values of the way, never "Beep_On".
std::array<soundstore::BoolSetting, 3> Written(SoundSettings& s) {
  return {{
      {soundstore::kBeepFromSysSpeaker, &s.Beep_From_SysSpeaker},
      {soundstore::kBeepFromAuduo, &s.Beep_From_Auduo},
      {soundstore::kSoundFromWinAPI, &s.Sound_From_WinAPI},
  }};
}

}  // namespace

void LoadSoundSettings() {
  SoundSettings& s = CurrentSoundSettings();
  s = SoundSettings{};
  // "Beep_On" is read after the three values of the way so that they are
  // read exactly as they always were; it only ever silences. "Read_Aloud"
  // came later still, and a file that breaks off before it reads as off.
  const soundstore::BoolSetting read[] = {
      {soundstore::kBeepFromSysSpeaker, &s.Beep_From_SysSpeaker},
      {soundstore::kBeepFromAuduo, &s.Beep_From_Auduo},
      {soundstore::kSoundFromWinAPI, &s.Sound_From_WinAPI},
      {soundstore::kBeepOn, &s.Beep_On},
      {soundstore::kReadAloud, &s.Read_Aloud},
  };
  // Read and written back from one reading of the file.
  LogProblem(soundstore::LoadAndSaveBoolSettings(soundstore::SettingsFilePath(), read, Written(s)));
}
