// The Linux sound devices: the PC speaker's input device, and ALSA output
// with and without a device.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <linux/input.h>
#include <unistd.h>
#include <chrono>
#include <cmath>

#include "platform/services.h"
#include "sound/audio_alsa.h"
#include "sound/audio_wav.h"
#include "sound/settings.h"
#include "sound/signals.h"
#include "sound/speaker_pcspkr.h"

namespace {

using Clock = std::chrono::steady_clock;

long ElapsedMs(Clock::time_point since) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

std::vector<int> ToneEvents(const QString& path) {
  QFile f(path);
  std::vector<int> tones;
  if (!f.open(QIODevice::ReadOnly)) return tones;
  const QByteArray bytes = f.readAll();
  for (qsizetype off = 0; off + qsizetype(sizeof(input_event)) <= bytes.size(); off += sizeof(input_event)) {
    input_event ev;
    memcpy(&ev, bytes.constData() + off, sizeof ev);
    if (ev.type == EV_SND && ev.code == SND_TONE) tones.push_back(ev.value);
  }
  return tones;
}

// The signals drive the speaker device; it sends a SND_TONE event for each
// change of pitch.
TEST(PcSpeaker, SignalsBecomeToneEvents) {
  QTemporaryDir input;
  QDir(input.path()).mkpath("by-path");
  const QString device = input.path() + "/by-path/platform-pcspkr-event-spkr";
  QFile(device).open(QIODevice::WriteOnly);
  EXPECT_EQ(platform::FindSpeakerDevice(input.path()), device);
  EXPECT_TRUE(platform::CanOpenSpeakerDevice(input.path()));

  std::unique_ptr<platform::SpeakerDevice> speaker = MakePcSpeaker(input.path());
  platform::Services saved = platform::services();
  platform::Services s = saved;
  s.speaker = speaker.get();
  s.audio = nullptr;
  platform::setServices(s);
  CurrentSoundSettings() = SoundSettings{};
  CurrentSoundSettings().Beep_From_SysSpeaker = true;
  SetSignalSleep([](int) {});
  InitSound();
  EXPECT_TRUE(PortLibraryLoaded);
  PlayOpenSignal();
  PlayWinSignal();
  CloseSound();
  SetSignalSleep({});
  platform::setServices(saved);
  CurrentSoundSettings() = SoundSettings{};

  EXPECT_EQ(ToneEvents(device), (std::vector<int>{1200, 1000, 0, 800, 900, 1000, 1100, 1200, 0}));
}

TEST(PcSpeaker, NoDeviceNoTones) {
  QTemporaryDir input;
  EXPECT_TRUE(platform::FindSpeakerDevice(input.path()).isEmpty());
  EXPECT_FALSE(platform::CanOpenSpeakerDevice(input.path()));
  std::unique_ptr<platform::SpeakerDevice> speaker = MakePcSpeaker(input.path());
  EXPECT_FALSE(speaker->Open());
  speaker->Tone(1000);
  speaker->Off();
  speaker->Close();
}

// With no sound device, the beep call and waited-for sounds still take
// their length, and ALSA's complaints do not reach stderr.
TEST(AlsaAudio, NoDeviceKeepsTimingAndSaysNothing) {
  QTemporaryDir dir;
  const QString errPath = dir.filePath("stderr");
  fflush(stderr);
  const int savedErr = dup(2);
  const int errFd = ::open(QFile::encodeName(errPath).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(errFd, 2);

  std::unique_ptr<platform::AudioOutput> audio = MakeAlsaAudio("brimvale_no_such_device");
  Clock::time_point t = Clock::now();
  audio->Beep(1000, 120);
  const long beepMs = ElapsedMs(t);
  t = Clock::now();
  EXPECT_TRUE(audio->PlayWav(MakeWav8(QByteArray(22050 / 5, char(128)), 22050), true));
  const long wavMs = ElapsedMs(t);
  EXPECT_FALSE(audio->PlayWav("not a wav", true));

  fflush(stderr);
  dup2(savedErr, 2);
  ::close(savedErr);
  ::close(errFd);
  EXPECT_GE(beepMs, 120);
  EXPECT_GE(wavMs, 200);
  QFile err(errPath);
  ASSERT_TRUE(err.open(QIODevice::ReadOnly));
  EXPECT_EQ(err.readAll().toStdString(), "");
}

QByteArray RawFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Through ALSA's file plugin the samples that reach the device can be seen.
TEST(AlsaAudio, SamplesReachTheDevice) {
  QTemporaryDir dir;
  const QString raw = dir.filePath("out.raw");
  std::unique_ptr<platform::AudioOutput> audio = MakeAlsaAudio(("file:'" + raw + "',raw").toStdString());

  QByteArray samples(2205, char(128));
  for (int i = 0; i < samples.size(); ++i) samples[i] = char(i % 256);
  Clock::time_point t = Clock::now();
  ASSERT_TRUE(audio->PlayWav(MakeWav8(samples, 22050), true));
  EXPECT_GE(ElapsedMs(t), 100);
  EXPECT_EQ(RawFile(raw), samples);

  // The beep call: a square wave of its frequency, for its duration.
  audio->Beep(1000, 100);
  const QByteArray beep = RawFile(raw);
  ASSERT_EQ(beep.size(), 2205);
  int rises = 0;
  for (int i = 1; i < beep.size(); ++i) {
    EXPECT_TRUE(uchar(beep[i]) == 168 || uchar(beep[i]) == 88) << i;
    rises += uchar(beep[i]) > uchar(beep[i - 1]);
  }
  EXPECT_NEAR(rises, 99, 1);  // 100 periods, the first starting high

  // Not waited for: the call returns and the sound is written all the same.
  ASSERT_TRUE(audio->PlayWav(MakeWav8(samples, 22050), false));
  audio->Stop();
  EXPECT_EQ(RawFile(raw), samples);
}

}  // namespace
