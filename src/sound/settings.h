#pragma once
// brimvale's sound settings: how the signals are given. Read once when the
// main window is created and written straight back, so that the key and
// its values exist after the first run; soundsetup edits the same values.

struct SoundSettings {
  // Signals allowed at all. soundsetup's check box; brimvale reads it but
  // never writes it.
  bool Beep_On = true;
  // Signals as tones: the speaker device, or the beep call.
  bool Beep_From_SysSpeaker = false;
  // Signals as recorded sounds.
  bool Beep_From_Auduo = true;
  // Tones through the beep call rather than the speaker device.
  bool Sound_From_WinAPI = false;
  // Questions, answers and results read aloud. The operator's choice
  // (soundsetup); brimvale reads it but never writes it.
  bool Read_Aloud = false;
};

// The settings in force; the signals read them.
SoundSettings& CurrentSoundSettings();

// Defaults, then the stored values (a read error ends the reading), then
// "Beep_From_SysSpeaker", "Beep_From_Auduo" and "Sound_From_WinAPI" written
// back; "Beep_On" and "Read_Aloud" are left as they stand. An error keeps the program going (on
// the values read, or the defaults) and goes to the system log.
void LoadSoundSettings();
