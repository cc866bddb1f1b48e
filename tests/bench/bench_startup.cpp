// The learner's first wait: from main to the first paint of the logo, the
// real program started again and again on a private Xvfb of 1280x1024
// (no window manager, as in the kiosk session). The program prints its
// phase time stamps when BRIMVALE_STARTUP_TIMES=1 asks for them; the random
// pause before the running-copy check is read from those stamps and taken
// out. Beside it, in the same run:
//
//   a bare frameless Qt window of the screen's size, from its main to its
//   first paint (this binary started again with --bare-window), and
//   a plain libpng decode from memory of every picture the layouts loaded.
//
// Goal: the program's start at most 1.3x those two together. After Google
// Benchmark's table come the goal and the median of every phase beside its
// counterpart in the baseline.
//
//   build/release/bench/bench_startup
//
// The program folder is build/release/program beside the bench folder, or
// $BRIMVALE_PROGRAM_DIR. Defaults: 15 repetitions of one start each,
// medians only; any --benchmark_* flag given overrides them.
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "plain_decode.h"
#include "shell/startup_times.h"
#include "side_by_side.h"

extern char** environ;

namespace {

constexpr int kWidth = 1280, kHeight = 1024;

QString ProgramFolder() {
  const QByteArray env = qgetenv("BRIMVALE_PROGRAM_DIR");
  const QString dir = env.isEmpty() ? QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() +
                                          QStringLiteral("/../program")
                                    : QString::fromLocal8Bit(env);
  return QDir(dir).absolutePath() + QLatin1Char('/');
}

// ---- The bare window (this binary with --bare-window) ----

class PaintStamp : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Paint) {
      watched->removeEventFilter(this);
      startup_times::Mark("window-paint");
      QTimer::singleShot(0, this, [] {
        startup_times::Mark("first-paint");
        startup_times::End();
        QCoreApplication::quit();
      });
    }
    return false;
  }
};

// What every Qt program pays before it shows anything: the application
// object, one frameless black window over the screen, its first paint.
int BareWindow(int argc, char** argv) {
  startup_times::Begin();
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  startup_times::Mark("qt");
  QApplication app(argc, argv);
  startup_times::Mark("qt-end");
  QWidget w;
  w.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  QPalette pal = w.palette();
  pal.setColor(QPalette::Window, Qt::black);
  w.setPalette(pal);
  w.setAutoFillBackground(true);
  w.setGeometry(QGuiApplication::primaryScreen()->geometry());
  w.installEventFilter(new PaintStamp(&w));
  w.show();
  startup_times::Mark("show-end");
  return QApplication::exec();
}

// ---- Child processes ----

struct Sample {
  bool ok = false;
  std::string error;
  std::map<std::string, long long> us;         // mark -> µs since main
  std::map<std::string, long long> pictureUs;  // mark -> µs in picture loads so far
  std::vector<std::string> pictures;
  // ms between two marks; pictures: only the picture loads in between.
  double Ms(const char* from, const char* to) const { return (us.at(to) - us.at(from)) / 1000.0; }
  double PictureMs(const char* from, const char* to) const {
    return (pictureUs.at(to) - pictureUs.at(from)) / 1000.0;
  }
  bool Has(std::initializer_list<const char*> marks) const {
    return std::all_of(marks.begin(), marks.end(), [this](const char* m) { return us.count(m) != 0; });
  }
};

std::vector<std::string> ChildEnvironment(const std::string& display, const std::string& configHome) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string v = *e;
    const std::string name = v.substr(0, v.find('='));
    if (name == "DISPLAY" || name == "XDG_CONFIG_HOME" || name == "QT_QPA_PLATFORM" ||
        name == "BRIMVALE_STARTUP_TIMES" || name == "WAYLAND_DISPLAY")
      continue;
    env.push_back(v);
  }
  env.push_back("DISPLAY=" + display);
  env.push_back("XDG_CONFIG_HOME=" + configHome);
  env.push_back("QT_QPA_PLATFORM=xcb");
  env.push_back("BRIMVALE_STARTUP_TIMES=1");
  return env;
}

std::vector<char*> CStrings(std::vector<std::string>& v) {
  std::vector<char*> out;
  for (std::string& s : v) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Starts argv with env; its stderr comes back through *errFd (when given),
// its stdout goes nowhere, keepFd stays open in the child.
pid_t Spawn(std::vector<std::string> argv, std::vector<std::string> env, int* errFd, int keepFd = -1) {
  int pipeFds[2] = {-1, -1};
  if (errFd != nullptr && ::pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  std::vector<char*> args = CStrings(argv);
  std::vector<char*> envp = CStrings(env);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int devnull = ::open("/dev/null", O_RDWR);
    ::dup2(devnull, STDIN_FILENO);
    ::dup2(devnull, STDOUT_FILENO);
    ::dup2(errFd != nullptr ? pipeFds[1] : devnull, STDERR_FILENO);
    if (keepFd >= 0) ::fcntl(keepFd, F_SETFD, 0);
    ::execvpe(args[0], args.data(), envp.data());
    ::_exit(127);
  }
  if (errFd != nullptr) {
    ::close(pipeFds[1]);
    if (pid < 0) {
      ::close(pipeFds[0]);
      return -1;
    }
    *errFd = pipeFds[0];
  }
  return pid;
}

// Reads one line into line; false at the end of the stream or after
// timeoutMs without one.
bool ReadLine(int fd, std::string& buffer, std::string& line, int timeoutMs) {
  for (;;) {
    const auto nl = buffer.find('\n');
    if (nl != std::string::npos) {
      line = buffer.substr(0, nl);
      buffer.erase(0, nl + 1);
      return true;
    }
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return false;
    char chunk[4096];
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<size_t>(n));
  }
}

// Ends a child we started, politely first; reaps it.
void Stop(pid_t pid, int fd) {
  ::kill(pid, SIGTERM);
  std::string buffer, line;
  for (int waited = 0; waited < 100; ++waited) {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) {
      if (fd >= 0) ::close(fd);
      return;
    }
    // Keep the pipe drained so that the child never blocks writing.
    if (fd >= 0) ReadLine(fd, buffer, line, 100);
    else ::usleep(100 * 1000);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  if (fd >= 0) ::close(fd);
}

// One start of argv: its marks until it has painted, then it is stopped.
Sample RunOnce(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  Sample s;
  int fd = -1;
  const pid_t pid = Spawn(argv, env, &fd);
  if (pid < 0) {
    s.error = "cannot start " + argv[0];
    return s;
  }
  std::string buffer, line;
  bool painted = false;
  while (ReadLine(fd, buffer, line, 30000)) {
    char name[128];
    long long us = 0, pic = 0;
    if (std::sscanf(line.c_str(), "brimvale-startup %127s %lld %lld", name, &us, &pic) == 3) {
      s.us[name] = us;
      s.pictureUs[name] = pic;
      if (std::strcmp(name, "first-paint") == 0) painted = true;
    } else if (line.rfind("brimvale-startup-picture ", 0) == 0) {
      s.pictures.push_back(line.substr(std::strlen("brimvale-startup-picture ")));
    } else if (line == "brimvale-startup-end") {
      break;
    }
  }
  Stop(pid, fd);
  s.ok = painted;
  if (!painted) s.error = argv[0] + " did not paint within 30 s";
  return s;
}

// ---- The X server ----

class XServer {
 public:
  ~XServer() {
    if (pid_ > 0) Stop(pid_, -1);
  }
  bool Start(std::string& error) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    pid_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                  std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24", "-nolisten", "tcp", "-noreset"},
                 env, nullptr, fds[1]);
    ::close(fds[1]);
    std::string buffer, line;
    const bool got = pid_ > 0 && ReadLine(fds[0], buffer, line, 20000) && !line.empty();
    ::close(fds[0]);
    if (!got) {
      error = "Xvfb did not start (is it installed?)";
      return false;
    }
    display_ = ":" + line;
    return true;
  }
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// ---- The benchmarks ----

struct Setup {
  std::string display;
  std::string program;
  std::string self;
  QTemporaryDir config;
  std::vector<std::string> Env() const { return ChildEnvironment(display, config.path().toStdString()); }
};
Setup* g_setup = nullptr;

// Every sample's phases, for the medians after the table.
std::map<std::string, std::vector<double>> g_programPhases, g_barePhases;
std::vector<std::string> g_programOrder;  // phase names in the order they happen
std::vector<std::string> g_pictures;

// A second copy can start before the X server has taken the first one's
// windows away, find its marker and end silently: such a start is retried.
Sample StartProgram() {
  Sample s;
  for (int attempt = 0; attempt < 5; ++attempt) {
    s = RunOnce({g_setup->program}, g_setup->Env());
    if (s.ok || s.Has({"qt"})) break;
    ::usleep(200 * 1000);
  }
  return s;
}

// The program's phases of one start, in the order they happen (ms).
std::vector<std::pair<std::string, double>> ProgramPhases(const Sample& s) {
  const double pause = s.Ms("pause", "pause-end");
  return {
      {"before Qt (locale, copy check, marker)", s.Ms("main", "qt") - pause},
      {"Qt start (QApplication)", s.Ms("qt", "qt-end")},
      {"platform services", s.Ms("qt-end", "services-end")},
      {"layout choice, creating the windows", s.Ms("services-end", "windows-end")},
      {"first show up to the layouts", s.Ms("windows-end", "layouts")},
      {"layout logo, without pictures", s.Ms("layouts", "logo-layout-end") - s.PictureMs("layouts", "logo-layout-end")},
      {"layout menu, without pictures",
       s.Ms("logo-layout-end", "menu-layout-end") - s.PictureMs("logo-layout-end", "menu-layout-end")},
      {"layout results, without pictures",
       s.Ms("menu-layout-end", "finish-layout-end") - s.PictureMs("menu-layout-end", "finish-layout-end")},
      {"layout ticket, without pictures",
       s.Ms("finish-layout-end", "ticket-layout-end") - s.PictureMs("finish-layout-end", "ticket-layout-end")},
      {"picture loads of the layouts", s.PictureMs("layouts", "ticket-layout-end")},
      {"first show after the layouts", s.Ms("ticket-layout-end", "show-end")},
      {"event loop up to the logo's paint", s.Ms("show-end", "logo-paint")},
      {"paint and hand-over", s.Ms("logo-paint", "first-paint")},
  };
}

void Program(benchmark::State& state) {
  double qt = 0, layouts = 0, pictures = 0, rest = 0;
  for (auto _ : state) {
    const Sample s = StartProgram();
    if (!s.ok || !s.Has({"main", "pause", "pause-end", "qt", "qt-end", "services-end", "windows-end", "layouts",
                         "logo-layout-end", "menu-layout-end", "finish-layout-end", "ticket-layout-end", "show-end",
                         "logo-paint", "first-paint"})) {
      state.SkipWithError(s.ok ? "a phase stamp is missing" : s.error.c_str());
      break;
    }
    const double total = s.Ms("main", "first-paint") - s.Ms("pause", "pause-end");
    state.SetIterationTime(total / 1000.0);
    g_programOrder.clear();
    for (const auto& [name, ms] : ProgramPhases(s)) {
      g_programOrder.push_back(name);
      g_programPhases[name].push_back(ms);
    }
    g_programPhases["total, pause excluded"].push_back(total);
    g_programPhases["(the pause, excluded)"].push_back(s.Ms("pause", "pause-end"));
    const double q = s.Ms("qt", "qt-end");
    const double pic = s.PictureMs("layouts", "ticket-layout-end");
    const double lay = s.Ms("layouts", "ticket-layout-end") - pic;
    qt += q;
    layouts += lay;
    pictures += pic;
    rest += total - q - lay - pic;
    g_pictures = s.pictures;
  }
  using C = benchmark::Counter;
  state.counters["qt_ms"] = C(qt, C::kAvgIterations);
  state.counters["layouts_ms"] = C(layouts, C::kAvgIterations);
  state.counters["pictures_ms"] = C(pictures, C::kAvgIterations);
  state.counters["rest_ms"] = C(rest, C::kAvgIterations);
}

void Bare(benchmark::State& state) {
  for (auto _ : state) {
    const Sample s = RunOnce({g_setup->self, "--bare-window"}, g_setup->Env());
    if (!s.ok || !s.Has({"main", "qt", "qt-end", "show-end", "window-paint", "first-paint"})) {
      state.SkipWithError(s.ok ? "a phase stamp is missing" : s.error.c_str());
      break;
    }
    state.SetIterationTime(s.Ms("main", "first-paint") / 1000.0);
    g_barePhases["before Qt"].push_back(s.Ms("main", "qt"));
    g_barePhases["Qt start (QApplication)"].push_back(s.Ms("qt", "qt-end"));
    g_barePhases["creating and showing the window"].push_back(s.Ms("qt-end", "show-end"));
    g_barePhases["event loop up to the paint"].push_back(s.Ms("show-end", "window-paint"));
    g_barePhases["paint and hand-over"].push_back(s.Ms("window-paint", "first-paint"));
    g_barePhases["total"].push_back(s.Ms("main", "first-paint"));
  }
}

std::vector<plain::Picture> g_plain;

void PlainDecode(benchmark::State& state) {
  if (g_plain.empty()) {
    if (g_pictures.empty()) g_pictures = StartProgram().pictures;
    for (const std::string& path : g_pictures) {
      plain::Picture p;
      if (plain::Read(QString::fromStdString(path), p)) g_plain.push_back(p);
    }
  }
  if (g_plain.empty()) {
    state.SkipWithError("no pictures: the program did not list what its layouts loaded");
    return;
  }
  for (auto _ : state) {
    for (const plain::Picture& p : g_plain)
      if (!plain::Decode(p)) state.SkipWithError(("plain decode failed: " + p.path.toStdString()).c_str());
  }
  state.counters["pictures"] = static_cast<double>(g_plain.size());
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Each phase's median beside its counterpart in the baseline; the largest
// surplus is named.
void PrintPhases(const sbs::Reporter& reporter) {
  if (g_programPhases.empty()) return;
  const sbs::Reporter::Figures* decode = reporter.Find("start-up/plain decode of the layout pictures");
  auto bare = [](const char* name) {
    auto it = g_barePhases.find(name);
    return it == g_barePhases.end() ? -1.0 : Median(it->second);
  };
  // The program's phases against what the baseline spends on the same.
  const std::map<std::string, double> counterpart = {
      {"before Qt (locale, copy check, marker)", bare("before Qt")},
      {"Qt start (QApplication)", bare("Qt start (QApplication)")},
      {"layout choice, creating the windows", bare("creating and showing the window")},
      {"picture loads of the layouts", decode ? decode->ms : -1.0},
      {"event loop up to the logo's paint", bare("event loop up to the paint")},
      {"paint and hand-over", bare("paint and hand-over")},
  };
  std::printf("\nStart-up phases (medians of %zu starts, ms):\n", g_programPhases.begin()->second.size());
  std::printf("  %-42s %9s %11s %9s\n", "phase", "brimvale", "baseline", "beyond");
  std::string largest;
  double largestBeyond = -1e9;
  for (const std::string& name : g_programOrder) {
    const double ms = Median(g_programPhases[name]);
    auto it = counterpart.find(name);
    const double base = it == counterpart.end() ? -1.0 : it->second;
    const double beyond = base >= 0 ? ms - base : ms;
    if (base >= 0)
      std::printf("  %-42s %9.2f %11.2f %9.2f\n", name.c_str(), ms, base, beyond);
    else
      std::printf("  %-42s %9.2f %11s %9.2f\n", name.c_str(), ms, "-", beyond);
    if (beyond > largestBeyond) {
      largestBeyond = beyond;
      largest = name;
    }
  }
  std::printf("  %-42s %9.2f\n", "total, pause excluded", Median(g_programPhases["total, pause excluded"]));
  std::printf("  %-42s %9.2f\n", "(the random pause, excluded)", Median(g_programPhases["(the pause, excluded)"]));
  if (!g_barePhases.empty()) {
    std::printf("  bare window: before Qt %.2f, Qt start %.2f, window %.2f, to paint %.2f, paint %.2f, total %.2f\n",
                bare("before Qt"), bare("Qt start (QApplication)"), bare("creating and showing the window"),
                bare("event loop up to the paint"), bare("paint and hand-over"), bare("total"));
  }
  std::printf("  Largest phase beyond the baseline: %s (%.2f ms beyond)\n", largest.c_str(), largestBeyond);
}

std::vector<char*> WithDefaults(int argc, char** argv) {
  static char reps[] = "--benchmark_repetitions=15";
  static char aggregates[] = "--benchmark_report_aggregates_only=true";
  std::vector<char*> args{argv[0], reps, aggregates};
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  return args;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--bare-window") == 0) return BareWindow(argc, argv);

  std::vector<char*> args = WithDefaults(argc, argv);
  int n = static_cast<int>(args.size()) - 1;
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;

  Setup setup;
  setup.program = (ProgramFolder() + QStringLiteral("brimvale")).toStdString();
  setup.self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().toStdString();
  if (!QFileInfo(QString::fromStdString(setup.program)).isExecutable()) {
    std::fprintf(stderr, "bench_startup: no program at %s\n", setup.program.c_str());
    return 1;
  }
  XServer x;
  std::string error;
  if (!x.Start(error)) {
    std::fprintf(stderr, "bench_startup: %s\n", error.c_str());
    return 1;
  }
  setup.display = x.Display();
  g_setup = &setup;

  benchmark::RegisterBenchmark("start-up/brimvale", Program)
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("start-up/bare frameless window", Bare)
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("start-up/plain decode of the layout pictures", PlainDecode)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);

  sbs::Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintGoals({{"start-up to the logo's first paint",
                        {"start-up/brimvale"},
                        {"start-up/bare frameless window", "start-up/plain decode of the layout pictures"},
                        1.3,
                        0.0,
                        "1.3 x (bare window + plain decode)"}});
  PrintPhases(reporter);
  benchmark::Shutdown();
  return 0;
}
