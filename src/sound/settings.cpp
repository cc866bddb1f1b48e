#include "sound/settings.h"

#include "sound/store.h"

SoundSettings& CurrentSoundSettings() {
  static SoundSettings settings;
  return settings;
}

void LoadSoundSettings() {
  SoundSettings& s = CurrentSoundSettings();
  s = SoundSettings{};
  // "Beep_On" is read last so that the three values of the way are read
  // exactly as they always were; it only ever silences.
  const soundstore::BoolSetting read[] = {
      {"Beep_From_SysSpeaker", &s.Beep_From_SysSpeaker},
      {"Beep_From_Auduo", &s.Beep_From_Auduo},
      {"Sound_From_WinAPI", &s.Sound_From_WinAPI},
      {"Beep_On", &s.Beep_On},
  };
  soundstore::LoadBoolSettings(soundstore::SettingsFilePath(), read);
  SaveSoundSettings();
}

void SaveSoundSettings() {
  SoundSettings& s = CurrentSoundSettings();
  const soundstore::BoolSetting written[] = {
      {"Beep_From_SysSpeaker", &s.Beep_From_SysSpeaker},
      {"Beep_From_Auduo", &s.Beep_From_Auduo},
      {"Sound_From_WinAPI", &s.Sound_From_WinAPI},
  };
  soundstore::SaveBoolSettings(soundstore::SettingsFilePath(), written);
}
