#include "sound/signals.h"

#include <QCoreApplication>
#include <QFile>
#include <chrono>
#include <span>

#include "platform/audio.h"
#include "platform/services.h"
#include "platform/speaker.h"
#include "platform/speech.h"
#include "platform/stop.h"
#include "sound/settings.h"

namespace {

std::function<void(int)>& SleepHook() {
  static std::function<void(int)> hook;
  return hook;
}

QString& ResourceFolder() {
  static QString folder = QStringLiteral(":/sounds/");
  return folder;
}

void Wait(int ms) {
  if (SleepHook()) {
    SleepHook()(ms);
    return;
  }
  // A signal is no reason to keep a stopped program waiting.
  platform::SleepUnlessStopped(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms));
}

void ProcessMessages() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

void Beep(uint32_t frequency, uint32_t ms) {
  if (platform::AudioOutput* audio = platform::services().audio) {
    audio->Beep(frequency, ms);
  } else {
    Wait(static_cast<int>(ms));  // the signal keeps its length in silence
  }
}

SoundWay CurrentWay() { return ChooseSoundWay(CurrentSoundSettings(), platform::IsWin9x(), PortLibraryLoaded); }

}  // namespace

SoundWay ChooseSoundWay(const SoundSettings& s, bool isWin9x, bool portLibraryLoaded) {
  if (!s.Beep_On) return SoundWay::None;
  const bool tones = s.Beep_From_SysSpeaker || (s.Sound_From_WinAPI && !s.Beep_From_Auduo);
  if (tones) {
    if (isWin9x || (portLibraryLoaded && !s.Sound_From_WinAPI)) return SoundWay::SpeakerPorts;
    return SoundWay::BeepCall;
  }
  if (s.Beep_From_Auduo) return SoundWay::Recorded;
  return SoundWay::None;
}

void InitSound() {
  platform::SpeakerDevice* speaker = platform::services().speaker;
  PortLibraryLoaded = speaker && speaker->Open();
  if (PortLibraryLoaded) SpeakerOff();
}

void CloseSound() {
  if (platform::SpeakerDevice* speaker = platform::services().speaker) speaker->Close();
  PortLibraryLoaded = false;
}

namespace {
platform::SpeakerDevice* OpenSpeaker() { return PortLibraryLoaded ? platform::services().speaker : nullptr; }
}  // namespace

void SpeakerTone(uint16_t frequency) {
  if (frequency <= 18) return;
  if (platform::SpeakerDevice* speaker = OpenSpeaker()) speaker->Tone(frequency);
}

void SpeakerOff() {
  if (platform::SpeakerDevice* speaker = OpenSpeaker()) speaker->Off();
}

void PlayWavResource(const QString& name, bool wait) {
  QFile file(ResourceFolder() + name);
  if (!file.open(QIODevice::ReadOnly)) return;
  const QByteArray wav = file.readAll();
  if (platform::AudioOutput* audio = platform::services().audio) audio->PlayWav(wav, wait);
}

namespace {

// One tone of a signal: its pitch, how long it sounds, and the silence
// after it (0: the next tone follows at once).
struct Note {
  uint16_t frequency;
  int ms;
  int gapMs;
};

// A signal: its recording (":/sounds/<name>"), whether it is waited for,
// whether it is a long signal (SignalPlaying), and its tones.
struct SignalRow {
  const char* recording;
  bool waitForRecording;
  bool isLong;
  std::span<const Note> notes;
};

constexpr Note kOpenNotes[] = {{1200, 100, 0}, {1000, 100, 0}};
constexpr Note kCloseNotes[] = {{1000, 100, 0}, {1200, 100, 0}};
constexpr Note kHornNotes[] = {{800, 500, 500}, {800, 500, 500}, {1200, 800, 0}};
constexpr Note kWinNotes[] = {{800, 100, 0}, {900, 100, 0}, {1000, 100, 0}, {1100, 100, 0}, {1200, 100, 500}};
constexpr Note kLoseNotes[] = {
    {1000, 200, 400}, {1000, 200, 400}, {1000, 200, 400}, {1000, 200, 400}, {1000, 200, 400}};

constexpr SignalRow kOpen{"BEEP_OPEN_WAV", false, false, kOpenNotes};
constexpr SignalRow kClose{"BEEP_CLOSE_WAV", true, false, kCloseNotes};
constexpr SignalRow kHorn{"HORN_WAV", true, true, kHornNotes};
constexpr SignalRow kWin{"WIN_WAV", true, true, kWinNotes};
constexpr SignalRow kLose{"LOSE_WAV", true, true, kLoseNotes};

void Sound(SoundWay way, const SignalRow& row) {
  switch (way) {
    case SoundWay::SpeakerPorts:
      // Tones without a gap run into each other; the speaker goes off
      // before each gap and at the end.
      for (const Note& n : row.notes) {
        SpeakerTone(n.frequency), Wait(n.ms);
        if (n.gapMs > 0) SpeakerOff(), Wait(n.gapMs);
      }
      if (!row.notes.empty() && row.notes.back().gapMs == 0) SpeakerOff();
      break;
    case SoundWay::BeepCall:
      for (const Note& n : row.notes) {
        Beep(n.frequency, static_cast<uint32_t>(n.ms));
        if (n.gapMs > 0) Wait(n.gapMs);
      }
      break;
    case SoundWay::Recorded: PlayWavResource(QLatin1String(row.recording), row.waitForRecording); break;
    case SoundWay::None: break;
  }
}

void PlaySignal(const SignalRow& row) {
  const SoundWay way = CurrentWay();
  if (way == SoundWay::None) return;
  // The signal comes first: nothing is read aloud over it.
  if (platform::Speech* speech = platform::services().speech) speech->Stop();
  if (!row.isLong) {
    ProcessMessages();
    Sound(way, row);
    return;
  }
  // The horn, win and lose signals: SignalPlaying stays set from before the
  // first message processing until after the last, whatever happens between.
  struct Clear {
    ~Clear() { SignalPlaying = false; }
  } clear;
  SignalPlaying = true;
  try {
    ProcessMessages();
    Sound(way, row);
  } catch (...) {
    // A signal that fails ends there; the program goes on.
  }
  ProcessMessages();
}

}  // namespace

void PlayOpenSignal() { PlaySignal(kOpen); }
void PlayCloseSignal() { PlaySignal(kClose); }
void PlayHornSignal() { PlaySignal(kHorn); }
void PlayWinSignal() { PlaySignal(kWin); }
void PlayLoseSignal() { PlaySignal(kLose); }

void SetSignalSleep(std::function<void(int ms)> sleep) { SleepHook() = std::move(sleep); }

void SetSoundResourceFolder(const QString& folder) { ResourceFolder() = folder; }
