/*
 * Reads and writes little-endian RIFF/WAVE images. ParseWav walks the chunks after the 12-byte
 * header, keeps the PCM format from "fmt " and returns at the first "data" chunk. MakeWav8 builds
 * a mono 8-bit image with the same byte-order helpers.
 */
#include "sound/audio_wav.h"

namespace {

uint32_t U32(const char* p) {
  auto b = reinterpret_cast<const unsigned char*>(p);
  // b[3] is widened before its shift so that a byte of 0x80 or more does not land in an int's sign
  // bit.
  return b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t(b[3]) << 24);
}
uint16_t U16(const char* p) {
  auto b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}
void PutU32(QByteArray& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutU16(QByteArray& out, uint16_t v) {
  out.append(static_cast<char>(v & 0xFF));
  out.append(static_cast<char>(v >> 8));
}

}  // namespace

std::optional<WavPcm> ParseWav(const QByteArray& image) {
  const qsizetype size = image.size();
  const char* d = image.constData();
  if (size < 12 || image.left(4) != "RIFF" || image.mid(8, 4) != "WAVE") return std::nullopt;
  std::optional<WavPcm> fmt;
  qsizetype pos = 12;
  while (pos + 8 <= size) {
    const QByteArray id = image.mid(pos, 4);
    const uint64_t len = U32(d + pos + 4);
    const qsizetype body = pos + 8;
    const qsizetype avail = size - body;
    if (id == "fmt ") {
      // The fields read reach offset 16, so that much must be both claimed and present.
      if (len < 16 || static_cast<uint64_t>(avail) < 16) return std::nullopt;
      WavPcm w;
      const uint16_t tag = U16(d + body);
      w.channels = U16(d + body + 2);
      w.sampleRate = U32(d + body + 4);
      w.bitsPerSample = U16(d + body + 14);
      if (tag != 1 || (w.channels != 1 && w.channels != 2) || (w.bitsPerSample != 8 && w.bitsPerSample != 16) ||
          w.sampleRate < 4000 || w.sampleRate > 192000)
        return std::nullopt;
      fmt = w;
    } else if (id == "data") {
      // Without a format the frame size is unknown, so data before "fmt " is refused.
      if (!fmt) return std::nullopt;
      const qsizetype take = static_cast<qsizetype>(std::min<uint64_t>(len, static_cast<uint64_t>(avail)));
      // E.g. stereo 16-bit (4-byte frames), len 1003 with 2000 bytes left: take is 1003, cut to
      // 1000.
      fmt->samples = image.mid(body, take - take % fmt->FrameBytes());
      return fmt;
    }
    // Chunks are padded to an even length.
    const uint64_t next = static_cast<uint64_t>(body) + len + (len & 1);
    // A chunk claiming more than the image holds ends the walk.
    if (next > static_cast<uint64_t>(size)) break;
    pos = static_cast<qsizetype>(next);
  }
  return std::nullopt;
}

QByteArray MakeWav8(const QByteArray& samples, uint32_t sampleRate) {
  QByteArray out("RIFF");
  // 4 for "WAVE", 24 for the fmt chunk, 8 for the data header, then samples and pad: 5 samples
  // give 42.
  PutU32(out, static_cast<uint32_t>(36 + samples.size() + (samples.size() & 1)));
  out += "WAVEfmt ";
  PutU32(out, 16);
  PutU16(out, 1);  // PCM
  PutU16(out, 1);  // mono
  PutU32(out, sampleRate);
  PutU32(out, sampleRate);  // bytes per second
  PutU16(out, 1);           // block align
  PutU16(out, 8);
  out += "data";
  PutU32(out, static_cast<uint32_t>(samples.size()));
  out += samples;
  if (samples.size() & 1) out.append('\0');
  return out;
}
