// Reading WAV images before they reach the sound device, and the five
// recordings compiled into the programs: found by the signals, and each a
// RIFF/WAVE of 8-bit unsigned mono PCM at 22050 Hz with its fixed length,
// starting and ending on silence (no click), and sounding at all. Open
// rises and close falls.
#include <gtest/gtest.h>
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "sound/audio_wav.h"
#include "sound/settings.h"
#include "sound/signals.h"
#include "support/fake_sound.h"

namespace {

QByteArray Le32(uint32_t v) {
  QByteArray b;
  for (int i = 0; i < 4; ++i) b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
  return b;
}

// fmt chunk of 16 bytes: tag, channels, rate, bits.
QByteArray Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  QByteArray b = "fmt " + Le32(16);
  auto u16 = [&](uint16_t v) { b.append(static_cast<char>(v & 0xFF)).append(static_cast<char>(v >> 8)); };
  u16(tag), u16(channels), b += Le32(rate) + Le32(rate * channels * bits / 8), u16(channels * bits / 8), u16(bits);
  return b;
}

QByteArray Riff(const QByteArray& chunks) { return "RIFF" + Le32(4 + chunks.size()) + "WAVE" + chunks; }

TEST(Wav, MadeAndReadBack) {
  const QByteArray samples(2205, char(200));
  std::optional<WavPcm> w = ParseWav(MakeWav8(samples, 22050));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->channels, 1);
  EXPECT_EQ(w->sampleRate, 22050u);
  EXPECT_EQ(w->bitsPerSample, 8);
  EXPECT_EQ(w->samples, samples);
  EXPECT_EQ(w->DurationMs(), 100u);
}

TEST(Wav, ChunksAreWalkedAndChecked) {
  struct Row {
    const char* what;
    QByteArray image;
    bool ok;
    qsizetype sampleBytes;
  };
  const QByteArray fmt16 = Fmt(1, 2, 44100, 16);
  const Row rows[] = {
      // An odd-sized chunk before fmt is skipped with its pad byte.
      {"list chunk first",
       Riff("LIST" + Le32(3) + QByteArray("abc\0", 4) + fmt16 + "data" + Le32(8) + QByteArray(8, 1)), true, 8},
      // A data chunk that claims more than there is: cut to whole frames.
      {"data claims too much", Riff(fmt16 + "data" + Le32(1000) + QByteArray(10, 1)), true, 8},
      {"no data chunk", Riff(fmt16), false, 0},
      {"data before fmt", Riff("data" + Le32(2) + QByteArray(2, 1) + fmt16), false, 0},
      {"not PCM", Riff(Fmt(3, 1, 22050, 8) + "data" + Le32(2) + QByteArray(2, 1)), false, 0},
      {"24-bit", Riff(Fmt(1, 1, 22050, 24) + "data" + Le32(3) + QByteArray(3, 1)), false, 0},
      {"no channels", Riff(Fmt(1, 0, 22050, 8) + "data" + Le32(2) + QByteArray(2, 1)), false, 0},
      {"chunk size past the end", Riff("junk" + Le32(0xFFFFFFF0u) + fmt16), false, 0},
      {"fmt cut short", Riff("fmt " + Le32(16) + QByteArray(6, 1)), false, 0},
      {"not RIFF", QByteArray("RIFX") + Le32(4) + "WAVE", false, 0},
      {"empty", QByteArray(), false, 0},
  };
  for (const Row& r : rows) {
    std::optional<WavPcm> w = ParseWav(r.image);
    EXPECT_EQ(w.has_value(), r.ok) << r.what;
    if (w) {
      EXPECT_EQ(w->samples.size(), r.sampleBytes) << r.what;
    }
  }
}

// The recordings the programs carry are there and playable, with the
// lengths the signals are timed by.
TEST(Wav, TheFiveRecordingsAreCompiledIn) {
  const std::pair<const char*, uint32_t> sounds[] = {
      {"BEEP_OPEN_WAV", 400}, {"BEEP_CLOSE_WAV", 400}, {"HORN_WAV", 3000}, {"WIN_WAV", 700}, {"LOSE_WAV", 2440}};
  for (const auto& [name, ms] : sounds) {
    QFile f(QStringLiteral(":/sounds/") + QLatin1String(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    std::optional<WavPcm> w = ParseWav(f.readAll());
    ASSERT_TRUE(w) << name;
    EXPECT_NEAR(double(w->DurationMs()), double(ms), 5.0) << name;
  }
  // And the signals reach them by these names.
  struct Audio : platform::AudioOutput {
    std::vector<uint32_t> lengths;
    bool PlayWav(const QByteArray& wav, bool) override {
      lengths.push_back(ParseWav(wav) ? ParseWav(wav)->DurationMs() : 0);
      return true;
    }
    void Beep(uint32_t, uint32_t) override {}
    void Stop() override {}
  } audio;
  platform::Services saved = platform::services();
  platform::Services s = saved;
  s.audio = &audio;
  platform::setServices(s);
  CurrentSoundSettings() = SoundSettings{};
  PlayOpenSignal(), PlayCloseSignal(), PlayHornSignal(), PlayWinSignal(), PlayLoseSignal();
  platform::setServices(saved);
  ASSERT_EQ(audio.lengths.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(double(audio.lengths[i]), double(sounds[i].second), 5.0) << sounds[i].first;
}

// ---- The shipped recordings, read apart from the player ----

struct RecordingFields {
  uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
  uint32_t rate = 0, byteRate = 0;
  QByteArray data;
};

uint32_t U32(const QByteArray& b, qsizetype at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t U16(const QByteArray& b, qsizetype at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

// Walks a shipped recording's chunks on its own, field by field, as a
// player does; fails the test on a malformed file.
RecordingFields ReadRecording(const QByteArray& b) {
  RecordingFields w;
  EXPECT_GE(b.size(), 44);
  if (b.size() < 12) return w;
  EXPECT_EQ(b.left(4), "RIFF");
  EXPECT_EQ(b.mid(8, 4), "WAVE");
  EXPECT_EQ(U32(b, 4), uint32_t(b.size() - 8)) << "RIFF size must cover the whole file";
  qsizetype at = 12;
  bool fmt = false;
  while (at + 8 <= b.size()) {
    const QByteArray id = b.mid(at, 4);
    const uint32_t size = U32(b, at + 4);
    EXPECT_LE(at + 8 + qsizetype(size), b.size()) << "chunk " << id.constData() << " runs past the end";
    if (id == "fmt ") {
      EXPECT_GE(size, 16u);
      w.format = U16(b, at + 8);
      w.channels = U16(b, at + 10);
      w.rate = U32(b, at + 12);
      w.byteRate = U32(b, at + 16);
      w.blockAlign = U16(b, at + 20);
      w.bits = U16(b, at + 22);
      fmt = true;
    } else if (id == "data") {
      EXPECT_TRUE(fmt) << "fmt must come before data";
      w.data = b.mid(at + 8, size);
    }
    at += 8 + size + (size & 1);  // chunks are padded to even sizes
  }
  return w;
}

// Dominant pitch of a stretch of samples, by counting upward zero crossings.
double CrossingRate(const QByteArray& d, qsizetype from, qsizetype to) {
  int crossings = 0;
  for (qsizetype i = from + 1; i < to; ++i)
    if (uint8_t(d[i - 1]) < 128 && uint8_t(d[i]) >= 128) ++crossings;
  return crossings * 22050.0 / double(to - from);
}

struct Case {
  const char* name;
  double seconds;
};

class SoundResource : public ::testing::TestWithParam<Case> {};

TEST_P(SoundResource, HasTheFormatAndLengthThePlayerExpects) {
  const Case c = GetParam();
  QFile f(QStringLiteral(":/sounds/") + QLatin1String(c.name));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "resource :/sounds/" << c.name << " is missing";
  const RecordingFields w = ReadRecording(f.readAll());
  EXPECT_EQ(w.format, 1) << "PCM";
  EXPECT_EQ(w.channels, 1);
  EXPECT_EQ(w.rate, 22050u);
  EXPECT_EQ(w.byteRate, 22050u);
  EXPECT_EQ(w.blockAlign, 1);
  EXPECT_EQ(w.bits, 8);
  EXPECT_EQ(w.data.size(), std::lround(c.seconds * 22050));
  ASSERT_GT(w.data.size(), 400);

  // Starts and ends on the 8-bit silence value: no click at either end.
  for (qsizetype i = 0; i < 20; ++i) {
    EXPECT_NEAR(uint8_t(w.data[i]), 128, 1) << c.name << " sample " << i;
    EXPECT_NEAR(uint8_t(w.data[w.data.size() - 1 - i]), 128, 1) << c.name << " sample from end " << i;
  }
  // And is audible in between.
  int peak = 0;
  for (char s : w.data) peak = std::max(peak, std::abs(int(uint8_t(s)) - 128));
  EXPECT_GT(peak, 64) << c.name << " is too quiet";
}

INSTANTIATE_TEST_SUITE_P(AllSignals, SoundResource,
                         ::testing::Values(Case{"BEEP_OPEN_WAV", 0.40}, Case{"BEEP_CLOSE_WAV", 0.40},
                                           Case{"HORN_WAV", 3.00}, Case{"WIN_WAV", 0.70}, Case{"LOSE_WAV", 2.44}),
                         [](const auto& info) { return std::string(info.param.name); });

// The open blip rises and the close blip falls: compare the pitch of the
// blip's first and last stretch of sound.
TEST(SoundResource, OpenRisesAndCloseFalls) {
  auto pitchEnds = [](const char* name) {
    QFile f(QStringLiteral(":/sounds/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray d = ReadRecording(f.readAll()).data;
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < d.size(); ++i)
      if (std::abs(int(uint8_t(d[i])) - 128) > 16) {
        if (first < 0) first = i;
        last = i;
      }
    EXPECT_GT(last - first, 1000) << name;
    const qsizetype span = (last - first) / 4;
    return std::pair{CrossingRate(d, first, first + span), CrossingRate(d, last - span, last)};
  };
  const auto [openStart, openEnd] = pitchEnds("BEEP_OPEN_WAV");
  EXPECT_GT(openEnd, openStart * 1.2);
  const auto [closeStart, closeEnd] = pitchEnds("BEEP_CLOSE_WAV");
  EXPECT_LT(closeEnd, closeStart / 1.2);
}

}  // namespace
