#pragma once
// The PC speaker: a square wave of a given pitch, or silence. The Linux
// implementation (sound/speaker_pcspkr.h) sends these as tones of the
// PC-speaker input device.
#include <QString>
#include <cstdint>

namespace platform {

// The speaker's event device under inputDir: by-path/*-event-spkr, else the
// first event* device that can sound tones. Empty when there is none.
QString FindSpeakerDevice(const QString& inputDir = QStringLiteral("/dev/input"));
// There is a speaker device and this process may open it for tones (the
// device belongs to root unless a rule gives it to a group or the seat).
bool CanOpenSpeakerDevice(const QString& inputDir = QStringLiteral("/dev/input"));

class SpeakerDevice {
 public:
  virtual ~SpeakerDevice() = default;
  // Opens the device; true when it is there to be driven. Until then, and
  // after Close, Tone and Off do nothing.
  virtual bool Open() = 0;
  virtual void Close() = 0;
  // Sounds hz until the next Tone or Off.
  virtual void Tone(uint32_t hz) = 0;
  virtual void Off() = 0;
};

}  // namespace platform
