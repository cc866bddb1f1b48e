#pragma once
// The five sound signals, given in the way the sound settings choose:
// recorded sounds, tones on the PC speaker, or tones through the beep call.
#include <QString>
#include <cstdint>
#include <functional>

struct SoundSettings;

// Set while a long signal (horn, win, lose) plays to its end; the main
// window drops every key press meanwhile.
extern bool SignalPlaying;
// The speaker device (the port library's stand-in) is open.
extern bool PortLibraryLoaded;

// At the main window's first show: opens the speaker device and silences
// it once.
void InitSound();
// When the main window closes: closes the speaker device.
void CloseSound();
void PlayOpenSignal();
void PlayCloseSignal();
void PlayHornSignal();
void PlayWinSignal();
void PlayLoseSignal();

// ---- The parts the signals are made of ----

enum class SoundWay { None, SpeakerPorts, BeepCall, Recorded };

// "Beep_On" false, or neither tones nor recorded sounds: None. Tones when
// "Beep_From_SysSpeaker" is set, or when "Sound_From_WinAPI" stands alone
// (soundsetup's third choice); they go to the speaker ports on Windows 9x,
// or when the speaker device is open and "Sound_From_WinAPI" is clear, else
// through the beep call. Otherwise recorded sounds.
SoundWay ChooseSoundWay(const SoundSettings& s, bool isWin9x, bool portLibraryLoaded);

// Plays the recorded sound name (":/sounds/<name>"); waits for its end
// when wait is set. A sound that is not there plays nothing.
void PlayWavResource(const QString& name, bool wait);

// The speaker sounds frequency hertz until SpeakerOff; 18 and below, below
// what the speaker's timer can divide down to, change nothing. Both do
// nothing while the speaker device is not open.
void SpeakerTone(uint16_t frequency);
void SpeakerOff();

// ---- Seams for tests ----

// The pause between tones ("wait n"); by default the thread sleeps. An
// empty function restores the default.
void SetSignalSleep(std::function<void(int ms)> sleep);
// Where PlayWavResource finds the recordings; by default ":/sounds/".
void SetSoundResourceFolder(const QString& folder);
