#pragma once
// Fakes of the sound output and of the speaker device. A FakeSound
// installs both into platform::services() and replaces the signals' pauses
// for its lifetime; every call lands in one log, in order, so a test can
// compare a signal with its exact sequence:
//   "beep 1200 100"            the beep call
//   "wav HORN_WAV wait"        a recorded sound (named by its file in the
//                              sound folder), "nowait" when not waited for
//   "tone 1200", "off"         the speaker device
//   "wait 500"                 a pause between tones
// Header-only: it calls into the sound library, which the test itself
// links ahead of the support library.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/services.h"
#include "platform/speaker.h"
#include "sound/audio_wav.h"
#include "sound/signals.h"

#include <QDir>
#include <QFile>
#include <cstdio>

namespace fake {

struct SoundLog {
  std::vector<std::string> events;
  // SignalPlaying as it stood at each event.
  std::vector<bool> playing;
  void Add(std::string e);
};

class Audio : public platform::AudioOutput {
 public:
  explicit Audio(SoundLog& log) : log_(log) {}
  bool PlayWav(const QByteArray& wav, bool wait) override;
  void Beep(uint32_t frequency, uint32_t ms) override;
  void Stop() override {}
  QString soundFolder;  // where the named WAVs are, to name what is played

 private:
  SoundLog& log_;
};

class Speaker : public platform::SpeakerDevice {
 public:
  explicit Speaker(SoundLog& log) : log_(log) {}
  bool Open() override;
  void Close() override;
  void Tone(uint32_t hz) override;
  void Off() override;
  bool present = true;  // what Open answers
  bool open = false;

 private:
  SoundLog& log_;
};

class FakeSound {
 public:
  // Writes the five recordings (short generated WAVs) into a temporary
  // folder and points the signals at it.
  FakeSound();
  ~FakeSound();
  FakeSound(const FakeSound&) = delete;
  FakeSound& operator=(const FakeSound&) = delete;

  SoundLog log;
  Audio audio{log};
  Speaker speaker{log};
  // With withDevices false, services() gets no audio and no speaker.
  void Install(bool withDevices = true);
  const std::vector<std::string>& Events() const { return log.events; }
  void Clear() { log = SoundLog{}; }

 private:
  QTemporaryDir folder_;
  platform::Services previous_;
};

// ---- definitions ----

namespace detail {
inline const char* const kSounds[] = {"BEEP_OPEN_WAV", "BEEP_CLOSE_WAV", "HORN_WAV", "WIN_WAV", "LOSE_WAV"};

}  // namespace detail

inline void SoundLog::Add(std::string e) {
  events.push_back(std::move(e));
  playing.push_back(SignalPlaying);
}

inline bool Audio::PlayWav(const QByteArray& wav, bool wait) {
  std::string name = "?";
  QDir dir(soundFolder);
  for (const QString& f : dir.entryList(QDir::Files)) {
    QFile file(dir.filePath(f));
    if (file.open(QIODevice::ReadOnly) && file.readAll() == wav) name = f.toStdString();
  }
  log_.Add("wav " + name + (wait ? " wait" : " nowait"));
  return true;
}

inline void Audio::Beep(uint32_t frequency, uint32_t ms) {
  log_.Add("beep " + std::to_string(frequency) + " " + std::to_string(ms));
}

inline bool Speaker::Open() {
  open = present;
  log_.Add(present ? "open" : "open failed");
  return present;
}

inline void Speaker::Close() {
  open = false;
  log_.Add("close");
}

inline void Speaker::Tone(uint32_t hz) { log_.Add("tone " + std::to_string(hz)); }

inline void Speaker::Off() { log_.Add("off"); }

inline FakeSound::FakeSound() : previous_(platform::services()) {
  for (int i = 0; i < 5; ++i) {
    // Distinct contents, so that each file names exactly one sound.
    QFile f(folder_.filePath(QString::fromLatin1(detail::kSounds[i])));
    if (f.open(QIODevice::WriteOnly)) f.write(MakeWav8(QByteArray(100 + i, char(128)), 22050));
  }
  audio.soundFolder = folder_.path();
  SetSoundResourceFolder(folder_.path() + QLatin1Char('/'));
  SetSignalSleep([this](int ms) { log.Add("wait " + std::to_string(ms)); });
  Install();
}

inline void FakeSound::Install(bool withDevices) {
  platform::Services s = platform::services();
  s.audio = withDevices ? &audio : nullptr;
  s.speaker = withDevices ? &speaker : nullptr;
  platform::setServices(s);
}

inline FakeSound::~FakeSound() {
  SetSignalSleep({});
  SetSoundResourceFolder(QStringLiteral(":/sounds/"));
  platform::Services s = platform::services();
  s.audio = previous_.audio;
  s.speaker = previous_.speaker;
  platform::setServices(s);
  PortLibraryLoaded = false;
  SignalPlaying = false;
}

}  // namespace fake
