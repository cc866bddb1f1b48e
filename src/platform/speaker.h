#pragma once
// The PC speaker as the port library gives it: one byte in or out of an I/O
// port. The ports that matter are 0x61 (bit 0 gates timer channel 2, bit 1
// connects it to the speaker), 0x43 (the timer's control word; 0xB6 selects
// channel 2, low byte then high byte, square wave) and 0x42 (channel 2's
// divisor of 1193181 Hz, low byte then high byte). The Linux implementation
// (sound/speaker_pcspkr.h) turns these writes into tones of the PC-speaker
// input device.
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
  // after Close, In gives 0 and Out does nothing.
  virtual bool Open() = 0;
  virtual void Close() = 0;
  virtual uint16_t In(uint16_t port) = 0;
  virtual void Out(uint16_t port, uint16_t value) = 0;
};

}  // namespace platform
