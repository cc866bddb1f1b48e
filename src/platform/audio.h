#pragma once
// PCM sound output: recorded sounds and the synthesised beep call. The
// signals reach it through platform::services().audio; main() installs the
// ALSA implementation (sound/audio_alsa.h), tests a recording fake.
#include <QByteArray>
#include <cstdint>

namespace platform {

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Plays a complete WAV image (RIFF, PCM). With wait the call returns when
  // the sound has ended; without, it returns at once and the sound goes on
  // in the background. A new sound cuts one still playing in the
  // background. false when the image is no playable WAV; a missing sound
  // device is not a failure: a waited-for sound then takes its length in
  // silence.
  virtual bool PlayWav(const QByteArray& wav, bool wait) = 0;
  // The system beep call: a square tone of frequency hertz that returns
  // after ms milliseconds, with or without a sound device.
  virtual void Beep(uint32_t frequency, uint32_t ms) = 0;
  // Cuts a sound still playing in the background.
  virtual void Stop() = 0;
};

}  // namespace platform
