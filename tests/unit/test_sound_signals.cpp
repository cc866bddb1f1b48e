// The five signals in each way, as exact sequences of port accesses, beep
// calls, recorded sounds and pauses; the choice of the way; SignalPlaying
// and the message processing around the long signals.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/services.h"
#include "platform/speech.h"
#include "sound/settings.h"
#include "sound/signals.h"
#include "support/fake_sound.h"

namespace {

using Seq = std::vector<std::string>;

// Built once, on the first call, as a function-local static; the posted events and processEvents
// calls in these tests need an application object to exist.
QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "test_sound_signals";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

// Takes the left sequence by value and appends the right one, so expected sequences can be written
// as sums without changing their parts.
Seq operator+(Seq a, const Seq& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// Concatenates n copies of s; for example Times(2, Off()) gives {"off", "off"}, and n of zero or
// less gives an empty sequence.
Seq Times(int n, const Seq& s) {
  Seq out;
  for (int i = 0; i < n; ++i) out = out + s;
  return out;
}

// A tone started with the speaker off, and one while it sounds: the
// device hears both the same way.
Seq ToneOn(int f) { return {"tone " + std::to_string(f)}; }
Seq ToneChange(int f) { return ToneOn(f); }
Seq Off() { return {"off"}; }
Seq Wait(int ms) { return {"wait " + std::to_string(ms)}; }
Seq Beep(int f, int ms) { return {"beep " + std::to_string(f) + " " + std::to_string(ms)}; }

// The check box, Beep_On, is the last parameter and defaults to on, so most rows only name the
// three ways.
SoundSettings Settings(bool speaker, bool audio, bool winApi, bool on = true) {
  SoundSettings s;
  s.Beep_On = on;
  s.Beep_From_SysSpeaker = speaker;
  s.Beep_From_Auduo = audio;
  s.Sound_From_WinAPI = winApi;
  return s;
}

// One row per signal: the function that plays it, whether it is one of the long signals, and the
// exact event sequence expected for the speaker, beep call and recorded ways.
struct Signal {
  const char* name;
  void (*play)();
  bool longSignal;
  Seq speaker, beep, recorded;
};

// For the win signal, the speaker's first tone is 800 and the loop adds 900, 1000, 1100 and 1200,
// each followed by 100 ms. The beep call's loop runs k from 1, so it gives the same five pitches,
// 800 to 1200, as beep calls.
std::vector<Signal> Signals() {
  Seq winSpeaker = ToneOn(800) + Wait(100);
  Seq winBeep;
  for (int k = 2; k <= 5; ++k) winSpeaker = winSpeaker + ToneChange(700 + 100 * k) + Wait(100);
  for (int k = 1; k <= 5; ++k) winBeep = winBeep + Beep(700 + 100 * k, 100);
  return {
      {"open",
       PlayOpenSignal,
       false,
       ToneOn(1200) + Wait(100) + ToneChange(1000) + Wait(100) + Off(),
       Beep(1200, 100) + Beep(1000, 100),
       {"wav BEEP_OPEN_WAV nowait"}},
      {"close",
       PlayCloseSignal,
       false,
       ToneOn(1000) + Wait(100) + ToneChange(1200) + Wait(100) + Off(),
       Beep(1000, 100) + Beep(1200, 100),
       {"wav BEEP_CLOSE_WAV wait"}},
      {"horn",
       PlayHornSignal,
       true,
       Times(2, ToneOn(800) + Wait(500) + Off() + Wait(500)) + ToneOn(1200) + Wait(800) + Off(),
       Times(2, Beep(800, 500) + Wait(500)) + Beep(1200, 800),
       {"wav HORN_WAV wait"}},
      {"win", PlayWinSignal, true, winSpeaker + Off() + Wait(500), winBeep + Wait(500), {"wav WIN_WAV wait"}},
      {"lose",
       PlayLoseSignal,
       true,
       Times(5, ToneOn(1000) + Wait(200) + Off() + Wait(400)),
       Times(5, Beep(1000, 200) + Wait(400)),
       {"wav LOSE_WAV wait"}},
  };
}

class SoundSignals : public ::testing::Test {
 protected:
  // Creating the application here lets every test post and process events.
  void SetUp() override { App(); }
  void TearDown() override {
    // Closing the sound and resetting the settings after each test keeps one test's state from
    // reaching the next.
    CloseSound();
    CurrentSoundSettings() = SoundSettings{};
  }
  // Installs the settings, opens the sound (device present or not) and
  // forgets what opening it did.
  void Start(const SoundSettings& s, bool speakerPresent = true) {
    CurrentSoundSettings() = s;
    sound.speaker.present = speakerPresent;
    InitSound();
    sound.Clear();
  }
  fake::FakeSound sound;
};

TEST_F(SoundSignals, EverySignalInEveryWayIsItsExactSequence) {
  struct Way {
    const char* name;
    SoundSettings settings;
    bool speakerPresent;
    // A pointer to a member of Signal that picks which of the three expected sequences applies to
    // this way.
    Seq Signal::*expected;
  };
  const Way ways[] = {
      {"speaker", Settings(true, false, false), true, &Signal::speaker},
      // Tones and recorded sounds both chosen: tones.
      {"speaker over audio", Settings(true, true, false), true, &Signal::speaker},
      {"beep call, no speaker device", Settings(true, false, false), false, &Signal::beep},
      {"beep call chosen, speaker device present", Settings(true, false, true), true, &Signal::beep},
      {"beep call chosen alone", Settings(false, false, true), true, &Signal::beep},
      {"recorded", Settings(false, true, false), true, &Signal::recorded},
      {"recorded, beep call setting without tones", Settings(false, true, true), true, &Signal::recorded},
  };
  // Every pair of way and signal opens the sound afresh and closes it afterwards, so each signal
  // starts from the same state.
  for (const Way& way : ways) {
    for (const Signal& sig : Signals()) {
      SCOPED_TRACE(std::string(way.name) + " / " + sig.name);
      Start(way.settings, way.speakerPresent);
      sig.play();
      EXPECT_EQ(sound.Events(), sig.*way.expected);
      // Each playing flag in the log must match the signal's kind: every flag is set during a long
      // signal, and none is set during a short one.
      for (bool playing : sound.log.playing) EXPECT_EQ(playing, sig.longSignal);
      EXPECT_FALSE(SignalPlaying);
      CloseSound();
    }
  }
}

TEST_F(SoundSignals, SilentSettingsPlayNothingAndServeNoMessages) {
  // Counts the User events delivered to it, which shows whether playing a signal processed pending
  // messages.
  struct Recorder : QObject {
    int delivered = 0;
    bool event(QEvent* e) override {
      if (e->type() != QEvent::User) return QObject::event(e);
      ++delivered;
      return true;
    }
  } recorder;
  // Neither way chosen; and every way switched off by the check box.
  for (const SoundSettings& s : {Settings(false, false, false), Settings(true, true, true, false)}) {
    Start(s);
    for (const Signal& sig : Signals()) {
      QCoreApplication::postEvent(&recorder, new QEvent(QEvent::User));
      sig.play();
      EXPECT_TRUE(sound.Events().empty()) << sig.name;
      EXPECT_EQ(recorder.delivered, 0) << sig.name;
      // Discards the undelivered event so that only one event is ever waiting when the next signal
      // plays.
      QCoreApplication::removePostedEvents(&recorder);
    }
  }
}

// Each row gives the settings, the win9x flag and the loaded flag. On win9x, a speaker setting
// gives SpeakerPorts even when nothing is loaded and the beep call is chosen. Elsewhere, an
// unloaded speaker falls back to BeepCall.
TEST(SoundWay, ChoiceTable) {
  struct Row {
    SoundSettings s;
    bool win9x, loaded;
    SoundWay way;
  };
  const Row rows[] = {
      {Settings(false, false, false), false, true, SoundWay::None},
      {Settings(true, true, true, false), false, true, SoundWay::None},
      {Settings(false, true, false), false, true, SoundWay::Recorded},
      {Settings(false, true, true), false, true, SoundWay::Recorded},
      {Settings(true, false, false), false, true, SoundWay::SpeakerPorts},
      {Settings(true, true, false), false, true, SoundWay::SpeakerPorts},
      {Settings(true, false, false), false, false, SoundWay::BeepCall},
      {Settings(true, false, true), false, true, SoundWay::BeepCall},
      {Settings(false, false, true), false, true, SoundWay::BeepCall},
      {Settings(true, false, false), true, false, SoundWay::SpeakerPorts},
      {Settings(true, false, true), true, false, SoundWay::SpeakerPorts},
  };
  for (size_t i = 0; i < std::size(rows); ++i)
    EXPECT_EQ(ChooseSoundWay(rows[i].s, rows[i].win9x, rows[i].loaded), rows[i].way) << "row " << i;
}

TEST_F(SoundSignals, SpeakerToneBelowNineteenHertzChangesNothing) {
  struct Row {
    uint16_t f;
    Seq expected;
  };
  // 18 Hz reaches no device, while 19 Hz is the lowest tone that is passed on.
  const Row rows[] = {{18, {}}, {19, ToneOn(19)}, {1000, ToneOn(1000)}, {1200, ToneOn(1200)}};
  for (const Row& row : rows) {
    Start(Settings(true, false, false));
    SpeakerTone(row.f);
    EXPECT_EQ(sound.Events(), row.expected) << row.f;
  }
}

TEST_F(SoundSignals, InitOpensAndSilencesTheSpeakerCloseClosesIt) {
  // Start is not used here, so the events that opening produces stay in the log and can be
  // checked.
  CurrentSoundSettings() = Settings(true, false, false);
  InitSound();
  EXPECT_TRUE(PortLibraryLoaded);
  EXPECT_EQ(sound.Events(), Seq{"open"} + Off());
  sound.Clear();
  CloseSound();
  EXPECT_FALSE(PortLibraryLoaded);
  EXPECT_EQ(sound.Events(), Seq{"close"});
  // Without the open device the speaker is not reached at all.
  sound.Clear();
  SpeakerTone(1000);
  SpeakerOff();
  EXPECT_TRUE(sound.Events().empty());
}

TEST_F(SoundSignals, NoDeviceAtAllKeepsEveryTonesLength) {
  // Installs the fake without its devices, so neither the speaker nor the beep call can sound.
  sound.Install(/*withDevices=*/false);
  Start(Settings(true, false, false), false);
  EXPECT_FALSE(PortLibraryLoaded);
  PlayHornSignal();
  // The beep call's tones become pauses of their length: 3 s in all.
  EXPECT_EQ(sound.Events(), Times(2, Wait(500) + Wait(500)) + Wait(800));
  EXPECT_FALSE(SignalPlaying);
}

TEST_F(SoundSignals, MissingRecordingPlaysNothing) {
  QTemporaryDir empty;
  // An empty folder holds no recordings, so the recorded way finds nothing to play.
  SetSoundResourceFolder(empty.path() + QLatin1Char('/'));
  Start(Settings(false, true, false));
  PlayHornSignal();
  PlayOpenSignal();
  EXPECT_TRUE(sound.Events().empty());
  EXPECT_FALSE(SignalPlaying);
}

// Keys pressed while the horn plays are delivered while SignalPlaying is
// still set (so the main window drops them): the ones waiting before it at
// its start, the ones pressed during it at its end. After it they act.
TEST_F(SoundSignals, MessagesDuringTheHornArriveWhileSignalPlayingIsSet) {
  struct Recorder : QObject {
    // Points at the sound's own log, so the "key" entries fall in order among the beeps and
    // pauses.
    fake::SoundLog* log = nullptr;
    bool event(QEvent* e) override {
      if (e->type() != QEvent::User) return QObject::event(e);
      log->Add("key");
      return true;
    }
  } recorder;
  recorder.log = &sound.log;
  // The speaker is chosen together with the beep call, which the choice table resolves to
  // BeepCall.
  Start(Settings(true, false, true));
  bool pressedDuring = false;
  // The sleep hook logs the pause and posts a second key only on the first pause; pressedDuring
  // prevents any further posts.
  SetSignalSleep([&](int ms) {
    sound.log.Add("wait " + std::to_string(ms));
    if (!pressedDuring) QCoreApplication::postEvent(&recorder, new QEvent(QEvent::User));
    pressedDuring = true;
  });
  // This key is already waiting before the horn starts, so it is expected before the first beep.
  QCoreApplication::postEvent(&recorder, new QEvent(QEvent::User));
  PlayHornSignal();
  // The key pressed during the horn is delivered only after the last beep, not at the pause where
  // it was posted.
  EXPECT_EQ(sound.Events(), Seq{"key"} + Times(2, Beep(800, 500) + Wait(500)) + Beep(1200, 800) + Seq{"key"});
  for (bool playing : sound.log.playing) EXPECT_TRUE(playing);
  EXPECT_FALSE(SignalPlaying);

  sound.Clear();
  // Once the horn has ended, a new key is delivered by ordinary event processing with the playing
  // flag cleared.
  QCoreApplication::postEvent(&recorder, new QEvent(QEvent::User));
  QCoreApplication::processEvents();
  ASSERT_EQ(sound.Events(), Seq{"key"});
  EXPECT_FALSE(sound.log.playing[0]);
}

TEST_F(SoundSignals, FailureInsideALongSignalStillClearsSignalPlaying) {
  // Both sound calls throw. play() is called bare, so a passing test also means the exception does
  // not leave the signal function.
  struct Failing : platform::AudioOutput {
    bool PlayWav(const QByteArray&, bool) override { throw std::runtime_error("device gone"); }
    void Beep(uint32_t, uint32_t) override { throw std::runtime_error("device gone"); }
    void Stop() override {}
  } failing;
  platform::Services s = platform::services();
  s.audio = &failing;
  platform::setServices(s);
  // The recorded way reaches PlayWav, and the beep call way reaches Beep.
  for (const SoundSettings& way : {Settings(false, true, false), Settings(true, false, true)}) {
    Start(way);
    for (auto play : {PlayHornSignal, PlayWinSignal, PlayLoseSignal}) {
      play();
      EXPECT_FALSE(SignalPlaying);
    }
  }
  // Reinstalls the fake's services in place of the local failing output before that output goes
  // out of scope.
  sound.Install();
}

}  // namespace

namespace {
// A speech service whose stops land in the sound's own log, so that their
// order with the signal's sounds shows.
struct StopRecorder : platform::Speech {
  fake::SoundLog* log = nullptr;
  void Start() override {}
  bool Available() const override { return true; }
  // Writes straight into the sound log's events, so a stop shows its position relative to the
  // signal's sounds.
  void Say(const QString&) override { log->events.push_back("say"); }
  void Stop() override { log->events.push_back("speech stop"); }
};
}  // namespace

TEST_F(SoundSignals, ASignalCutsOffReadingBeforeItSoundsAndSilenceCutsNothing) {
  StopRecorder speech;
  speech.log = &sound.log;
  platform::Services s = platform::services();
  s.speech = &speech;
  platform::setServices(s);
  for (const Signal& sig : Signals()) {
    SCOPED_TRACE(sig.name);
    Start(Settings(false, true, false));
    sig.play();
    // The speech stop must come before the recording starts.
    EXPECT_EQ(sound.Events(), Seq{"speech stop"} + sig.recorded);
    CloseSound();
    // With the signals off nothing sounds, and nothing being read is cut.
    Start(Settings(false, true, false, false));
    sig.play();
    EXPECT_TRUE(sound.Events().empty());
    CloseSound();
  }
  // Clears the pointer to the local speech object before it is destroyed.
  s.speech = nullptr;
  platform::setServices(s);
}
