#include "sound/signals.h"

#include <QCoreApplication>
#include <QFile>
#include <chrono>

#include "platform/audio.h"
#include "platform/services.h"
#include "platform/speaker.h"
#include "platform/stop.h"
#include "sound/settings.h"

namespace {

// This build runs on no Windows 9x system; the rule keeps its place in
// ChooseSoundWay all the same.
constexpr bool kIsWin9x = false;
constexpr uint32_t kTimerClock = 1193181;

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

SoundWay CurrentWay() { return ChooseSoundWay(CurrentSoundSettings(), kIsWin9x, PortLibraryLoaded); }

// The horn, win and lose signals: SignalPlaying stays set from before the
// first message processing until after the last, whatever happens between.
template <class Body>
void PlayLongSignal(Body body) {
  const SoundWay way = CurrentWay();
  if (way == SoundWay::None) return;
  struct Clear {
    ~Clear() { SignalPlaying = false; }
  } clear;
  SignalPlaying = true;
  try {
    ProcessMessages();
    body(way);
  } catch (...) {
    // A signal that fails ends there; the program goes on.
  }
  ProcessMessages();
}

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

void PortOut(uint16_t port, uint16_t value) {
  platform::SpeakerDevice* speaker = platform::services().speaker;
  if (PortLibraryLoaded && speaker) speaker->Out(port, value);
}

uint16_t PortIn(uint16_t port) {
  platform::SpeakerDevice* speaker = platform::services().speaker;
  if (PortLibraryLoaded && speaker) return speaker->In(port);
  return 0;
}

void SpeakerTone(uint16_t frequency) {
  if (frequency <= 18) return;
  const uint32_t divisor = kTimerClock / frequency;
  const uint16_t v = PortIn(0x61);
  if ((v & 3) == 0) {
    PortOut(0x61, v | 3);
    PortOut(0x43, 0xB6);
  }
  PortOut(0x42, static_cast<uint16_t>(divisor));
  PortOut(0x42, static_cast<uint16_t>(divisor >> 8));
}

void SpeakerOff() { PortOut(0x61, PortIn(0x61) & 0xFC); }

void PlayWavResource(const QString& name, bool wait) {
  QFile file(ResourceFolder() + name);
  if (!file.open(QIODevice::ReadOnly)) return;
  const QByteArray wav = file.readAll();
  if (platform::AudioOutput* audio = platform::services().audio) audio->PlayWav(wav, wait);
}

void PlayOpenSignal() {
  const SoundWay way = CurrentWay();
  if (way == SoundWay::None) return;
  ProcessMessages();
  switch (way) {
    case SoundWay::SpeakerPorts:
      SpeakerTone(1200), Wait(100), SpeakerTone(1000), Wait(100), SpeakerOff();
      break;
    case SoundWay::BeepCall:
      Beep(1200, 100), Beep(1000, 100);
      break;
    case SoundWay::Recorded:
      PlayWavResource(QStringLiteral("BEEP_OPEN_WAV"), false);
      break;
    case SoundWay::None:
      break;
  }
}

void PlayCloseSignal() {
  const SoundWay way = CurrentWay();
  if (way == SoundWay::None) return;
  ProcessMessages();
  switch (way) {
    case SoundWay::SpeakerPorts:
      SpeakerTone(1000), Wait(100), SpeakerTone(1200), Wait(100), SpeakerOff();
      break;
    case SoundWay::BeepCall:
      Beep(1000, 100), Beep(1200, 100);
      break;
    case SoundWay::Recorded:
      PlayWavResource(QStringLiteral("BEEP_CLOSE_WAV"), true);
      break;
    case SoundWay::None:
      break;
  }
}

void PlayHornSignal() {
  PlayLongSignal([](SoundWay way) {
    switch (way) {
      case SoundWay::SpeakerPorts:
        for (int i = 0; i < 2; ++i) SpeakerTone(800), Wait(500), SpeakerOff(), Wait(500);
        SpeakerTone(1200), Wait(800), SpeakerOff();
        break;
      case SoundWay::BeepCall:
        for (int i = 0; i < 2; ++i) Beep(800, 500), Wait(500);
        Beep(1200, 800);
        break;
      case SoundWay::Recorded:
        PlayWavResource(QStringLiteral("HORN_WAV"), true);
        break;
      case SoundWay::None:
        break;
    }
  });
}

void PlayWinSignal() {
  PlayLongSignal([](SoundWay way) {
    switch (way) {
      case SoundWay::SpeakerPorts:
        for (int k = 1; k <= 5; ++k) SpeakerTone(static_cast<uint16_t>(700 + 100 * k)), Wait(100);
        SpeakerOff(), Wait(500);
        break;
      case SoundWay::BeepCall:
        for (int k = 1; k <= 5; ++k) Beep(static_cast<uint32_t>(700 + 100 * k), 100);
        Wait(500);
        break;
      case SoundWay::Recorded:
        PlayWavResource(QStringLiteral("WIN_WAV"), true);
        break;
      case SoundWay::None:
        break;
    }
  });
}

void PlayLoseSignal() {
  PlayLongSignal([](SoundWay way) {
    switch (way) {
      case SoundWay::SpeakerPorts:
        for (int i = 0; i < 5; ++i) SpeakerTone(1000), Wait(200), SpeakerOff(), Wait(400);
        break;
      case SoundWay::BeepCall:
        for (int i = 0; i < 5; ++i) Beep(1000, 200), Wait(400);
        break;
      case SoundWay::Recorded:
        PlayWavResource(QStringLiteral("LOSE_WAV"), true);
        break;
      case SoundWay::None:
        break;
    }
  });
}

void SetSignalSleep(std::function<void(int ms)> sleep) { SleepHook() = std::move(sleep); }

void SetSoundResourceFolder(const QString& folder) { ResourceFolder() = folder; }
