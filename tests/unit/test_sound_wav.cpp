// Reading WAV images before they reach the sound device, and the five
// recordings compiled into the programs.
#include <QFile>
#include <gtest/gtest.h>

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
      {"list chunk first", Riff("LIST" + Le32(3) + QByteArray("abc\0", 4) + fmt16 + "data" + Le32(8) + QByteArray(8, 1)), true, 8},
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
    if (w) EXPECT_EQ(w->samples.size(), r.sampleBytes) << r.what;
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

}  // namespace
