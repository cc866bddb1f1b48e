#pragma once
// Reading a WAV image: the PCM format and the sample data, checked so that
// a damaged or foreign file cannot make the player read past its end.
#include <QByteArray>
#include <cstdint>
#include <optional>

struct WavPcm {
  uint16_t channels = 0;       // 1 or 2
  uint32_t sampleRate = 0;     // 4000 .. 192000
  uint16_t bitsPerSample = 0;  // 8 (unsigned) or 16 (signed, little-endian)
  QByteArray samples;          // whole frames only
  uint32_t FrameBytes() const { return channels * (bitsPerSample / 8u); }
  uint32_t Frames() const { return FrameBytes() ? static_cast<uint32_t>(samples.size()) / FrameBytes() : 0; }
  uint32_t DurationMs() const { return sampleRate ? static_cast<uint32_t>(uint64_t(Frames()) * 1000 / sampleRate) : 0; }
};

// RIFF/WAVE with a PCM "fmt " chunk and a "data" chunk; a data chunk that
// claims more than the image holds is cut to what is there. nullopt for
// anything else.
std::optional<WavPcm> ParseWav(const QByteArray& image);

// A mono 8-bit WAV image of the samples; the tests' and tools' way to make one.
QByteArray MakeWav8(const QByteArray& samples, uint32_t sampleRate);
