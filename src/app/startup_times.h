#pragma once
// Time stamps of the start-up phases for the start-up benchmark. Only when
// the environment holds BRIMVALE_STARTUP_TIMES=1 are they printed, one line
// each on stderr:
//
//   brimvale-startup <phase> <wall µs since main> <processor µs> <page
//                    faults> of the process, and the same three spent
//                    loading pictures so far (for a picture decoded
//                    ahead: the GUI thread's wait for it, and the
//                    decoding's own processor time and page faults)
//   brimvale-startup-picture <path>          (each picture loaded, at the end)
//   brimvale-startup-end
//
// Otherwise every call tests one flag and the program behaves the same.
#include <sys/resource.h>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "assets/picturefile.h"

namespace startup_times {

struct Clock {
  bool on = false;
  std::chrono::steady_clock::time_point start;
};

inline Clock& TheClock() {
  static Clock c;
  return c;
}

inline bool On() { return TheClock().on; }

inline void Mark(const char* phase) {
  const Clock& c = TheClock();
  if (!c.on) return;
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - c.start);
  timespec cpu{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const PictureLoadLog& pictures = PictureLoads();
  std::fprintf(stderr, "brimvale-startup %s %lld %lld %ld %lld %lld %lld\n", phase, static_cast<long long>(us.count()),
               static_cast<long long>(cpu.tv_sec) * 1000000 + cpu.tv_nsec / 1000, usage.ru_minflt,
               static_cast<long long>(pictures.nanoseconds / 1000),
               static_cast<long long>(pictures.cpuNanoseconds / 1000), static_cast<long long>(pictures.pageFaults));
  std::fflush(stderr);
}

// First thing in main: reads the switch and starts the clock.
inline void Begin() {
  Clock& c = TheClock();
  c.start = std::chrono::steady_clock::now();
  const char* v = std::getenv("BRIMVALE_STARTUP_TIMES");
  c.on = v != nullptr && std::strcmp(v, "1") == 0;
  PictureLoads().on = c.on;
  Mark("main");
}

// After the last stamp: lists the pictures loaded so far and stops.
inline void End() {
  Clock& c = TheClock();
  if (!c.on) return;
  for (const QString& path : PictureLoads().paths)
    std::fprintf(stderr, "brimvale-startup-picture %s\n", path.toLocal8Bit().constData());
  std::fprintf(stderr, "brimvale-startup-end\n");
  std::fflush(stderr);
  PictureLoads() = PictureLoadLog{};
  c.on = false;
}

// Stamps the watched widget's first paint as paintMark, and once control is
// back in the event loop (the painted window handed to the window system)
// "first-paint" and the end; a bare window (the benchmark's baseline) then
// quits.
class FirstPaintStamp : public QObject {
 public:
  FirstPaintStamp(QObject* parent, const char* paintMark, bool quitAfter = false)
      : QObject(parent), paintMark_(paintMark), quitAfter_(quitAfter) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Paint) {
      watched->removeEventFilter(this);
      Mark(paintMark_);
      QTimer::singleShot(0, this, [quit = quitAfter_] {
        Mark("first-paint");
        End();
        if (quit) QCoreApplication::quit();
      });
    }
    return false;
  }

 private:
  const char* paintMark_;
  bool quitAfter_;
};

}  // namespace startup_times
