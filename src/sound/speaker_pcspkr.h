#pragma once
// The PC speaker on Linux: the input device with EV_SND/SND_TONE takes the
// place of the port library. The port writes the signals make are turned
// into tones by a model of the speaker gate (port 0x61) and of timer
// channel 2 (ports 0x43 and 0x42).
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/speaker.h"

class SpeakerPortModel {
 public:
  uint16_t In(uint16_t port) const;
  // Applies one write; the new tone in hertz (0: silent) when it changed.
  std::optional<uint32_t> Out(uint16_t port, uint16_t value);
  uint32_t Tone() const;

 private:
  uint8_t gate_ = 0;          // port 0x61
  bool highByteNext_ = false; // channel 2's low/high byte flip-flop
  uint8_t lowByte_ = 0;
  uint32_t divisor_ = 0;      // 0 until a whole count was written
  uint32_t tone_ = 0;
};

std::unique_ptr<platform::SpeakerDevice> MakePcSpeaker(const QString& inputDir = QStringLiteral("/dev/input"));
