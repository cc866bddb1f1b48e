// Reading aloud through the real speech service: the time from a question
// change (the screen asking for its text) to the start of speech, and what
// a service that hangs costs the screen: each call the screen makes
// (Say, Stop) while the service does not answer at all, which must stay
// far below a frame, so that no key, page or clock tick waits for it.
//
// Needs a speech-dispatcher with a Russian voice; bench_read_aloud.sh
// starts one of its own (espeak-ng, ALSA's null device) and runs this with
// BRIMVALE_SPEECHD_PID set, so that the hang can be made by stopping it.
//
//   tests/bench/bench_read_aloud.sh
#include <benchmark/benchmark.h>
#include <signal.h>
#include <QCoreApplication>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/speech.h"
#include "sound/speech_qt.h"

namespace {

using Clock = std::chrono::steady_clock;

// The service's state changes, as the service's thread reports them.
struct Heard {
  std::mutex m;
  std::condition_variable cv;
  bool speaking = false;
  Clock::time_point began;
  void Set(bool now) {
    std::lock_guard<std::mutex> lock(m);
    speaking = now;
    if (now) began = Clock::now();
    cv.notify_all();
  }
  bool WaitFor(bool state, std::chrono::seconds limit) {
    std::unique_lock<std::mutex> lock(m);
    return cv.wait_for(lock, limit, [&] { return speaking == state; });
  }
};

Heard& TheHeard() {
  static Heard h;
  return h;
}

platform::Speech* Engine() {
  static std::unique_ptr<platform::Speech> engine = [] {
    speech::Options o;
    o.soundDevice = QString::fromLocal8Bit(qgetenv("BRIMVALE_SOUND_DEVICE"));
    if (o.soundDevice.isEmpty()) o.soundDevice = QStringLiteral("default");
    o.speaking = [](bool now) { TheHeard().Set(now); };
    auto e = speech::MakeQtSpeech(o);
    e->Start();
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (!e->Available() && Clock::now() < end) QCoreApplication::processEvents();
    return e;
  }();
  return engine->Available() ? engine.get() : nullptr;
}

const QString kQuestion = QStringLiteral(
    "Как велосипеди\u0301сту пересечь дорогу по пешеходному переходу? Вариант 1. Проехать по переходу, уступая "
    "дорогу пешеходам.");

void BM_QuestionChangeToSpeech(benchmark::State& state) {
  platform::Speech* e = Engine();
  if (!e) {
    state.SkipWithError("no speech service with a Russian voice (run bench_read_aloud.sh)");
    return;
  }
  for (auto _ : state) {
    const Clock::time_point asked = Clock::now();
    e->Say(kQuestion);
    if (!TheHeard().WaitFor(true, std::chrono::seconds(10))) {
      state.SkipWithError("speech did not begin within 10 s");
      return;
    }
    std::chrono::duration<double> took;
    {
      std::lock_guard<std::mutex> lock(TheHeard().m);
      took = TheHeard().began - asked;
    }
    state.SetIterationTime(took.count());
    e->Stop();
    TheHeard().WaitFor(false, std::chrono::seconds(10));
  }
}
BENCHMARK(BM_QuestionChangeToSpeech)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The screen's calls while the service is stopped (SIGSTOP): it neither
// reads nor answers. The service's thread blocks on its socket; the calls
// only hand their text over.
void BM_CallsWhileTheServiceHangs(benchmark::State& state) {
  platform::Speech* e = Engine();
  const char* pid = std::getenv("BRIMVALE_SPEECHD_PID");
  if (!e || !pid) {
    state.SkipWithError("needs the service and BRIMVALE_SPEECHD_PID (run bench_read_aloud.sh)");
    return;
  }
  const pid_t speechd = static_cast<pid_t>(std::atoi(pid));
  kill(speechd, SIGSTOP);
  double worst = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    e->Say(kQuestion);
    e->Stop();
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    worst = std::max(worst, s);
    state.SetIterationTime(s);
  }
  kill(speechd, SIGCONT);
  state.counters["worst_us"] = worst * 1e6;
}
BENCHMARK(BM_CallsWhileTheServiceHangs)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
