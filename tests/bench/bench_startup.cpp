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
// counterpart in the baseline, in wall time, processor time and pages
// touched for the first time. For comparison the same decode also runs once
// in a fresh process that keeps every picture, as a start must: its pixels
// then land in memory touched for the first time, which the repeated decode
// never is, and which some machines (virtual ones above all) make dear.
//
//   build/release/bench/bench_startup
//
// The program folder is build/release/program beside the bench folder, or
// $BRIMVALE_PROGRAM_DIR. Defaults: 15 repetitions of one start each,
// medians only; any --benchmark_* flag given overrides them.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QWidget>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "app/startup_times.h"
#include "plain_decode.h"
#include "program_folder.h"
#include "side_by_side.h"

extern char** environ;

namespace {

constexpr int kWidth = 1280, kHeight = 1024;

// ---- The bare window (this binary with --bare-window) ----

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
  w.installEventFilter(new startup_times::FirstPaintStamp(&w, "window-paint", true));
  w.show();
  startup_times::Mark("show-end");
  return QApplication::exec();
}

// ---- The same decode in a fresh process (this binary with --plain-decode) ----

// Decodes the pictures listed in file, one path a line, once each and keeps
// them, as a start-up must: the pixels land in memory the process touches
// for the first time.
int PlainDecodeOnce(const char* file) {
  startup_times::Begin();
  QFile list(QString::fromLocal8Bit(file));
  if (!list.open(QIODevice::ReadOnly)) return 1;
  std::vector<plain::Picture> pictures;
  while (!list.atEnd()) {
    const QString path = QString::fromLocal8Bit(list.readLine()).trimmed();
    plain::Picture p;
    if (!path.isEmpty() && plain::Read(path, p)) pictures.push_back(p);
  }
  plain::Kept kept;
  startup_times::Mark("decode");
  for (const plain::Picture& p : pictures)
    if (!plain::Decode(p, &kept)) return 1;
  startup_times::Mark("decoded");
  startup_times::End();
  return 0;
}

// ---- Child processes ----

// What a child printed: its stamps and the pictures it loaded.
struct Stamp {
  long long wall = 0, cpu = 0, faults = 0;                       // µs since main, processor µs, page faults
  long long pictureWall = 0, pictureCpu = 0, pictureFaults = 0;  // the same, in picture loads so far
};

struct Sample {
  bool ok = false;
  std::string error;
  std::map<std::string, Stamp> marks;
  std::vector<std::string> pictures;
  bool Has(const std::vector<const char*>& names) const {
    return std::all_of(names.begin(), names.end(), [this](const char* m) { return marks.count(m) != 0; });
  }
};

std::vector<std::string> ChildEnvironment(const std::string& display, const std::string& bus,
                                          const std::string& configHome) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string v = *e;
    const std::string name = v.substr(0, v.find('='));
    if (name == "DISPLAY" || name == "XDG_CONFIG_HOME" || name == "QT_QPA_PLATFORM" ||
        name == "BRIMVALE_STARTUP_TIMES" || name == "WAYLAND_DISPLAY" || name == "DBUS_SESSION_BUS_ADDRESS")
      continue;
    env.push_back(v);
  }
  env.push_back("DISPLAY=" + display);
  env.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus);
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

// Ends a child we started with sig (then SIGKILL after 10 s); reaps it.
void Stop(pid_t pid, int fd, int sig) {
  ::kill(pid, sig);
  std::string buffer, line;
  for (int waited = 0; waited < 100; ++waited) {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) {
      if (fd >= 0) ::close(fd);
      return;
    }
    // Keep the pipe drained so that the child never blocks writing.
    if (fd >= 0)
      ReadLine(fd, buffer, line, 100);
    else
      ::usleep(100 * 1000);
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
  bool ended = false;
  while (ReadLine(fd, buffer, line, 30000)) {
    char name[128];
    Stamp t;
    if (std::sscanf(line.c_str(), "brimvale-startup %127s %lld %lld %lld %lld %lld %lld", name, &t.wall, &t.cpu,
                    &t.faults, &t.pictureWall, &t.pictureCpu, &t.pictureFaults) == 7) {
      s.marks[name] = t;
    } else if (line.rfind("brimvale-startup-picture ", 0) == 0) {
      s.pictures.push_back(line.substr(std::strlen("brimvale-startup-picture ")));
    } else if (line == "brimvale-startup-end") {
      ended = true;
      break;
    }
  }
  // Killed outright: what the program does on its way out is not timed, and
  // on a private X server it has nothing to give back.
  Stop(pid, fd, SIGKILL);
  s.ok = ended;
  if (!ended) s.error = argv[0] + " did not finish its start within 30 s";
  return s;
}

// ---- The X server and the session bus ----

// A helper program that prints one line (a display number, a bus address)
// on a given descriptor once it is ready, and runs until it is stopped.
class Service {
 public:
  ~Service() {
    if (pid_ > 0) Stop(pid_, -1, SIGTERM);
  }
  // argv's "{fd}" is replaced by the descriptor's number.
  bool Start(std::vector<std::string> argv) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    for (std::string& a : argv)
      if (const auto at = a.find("{fd}"); at != std::string::npos) a.replace(at, 4, std::to_string(fds[1]));
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    pid_ = Spawn(argv, env, nullptr, fds[1]);
    ::close(fds[1]);
    std::string buffer;
    const bool got = pid_ > 0 && ReadLine(fds[0], buffer, line_, 20000) && !line_.empty();
    ::close(fds[0]);
    return got;
  }
  const std::string& Line() const { return line_; }

 private:
  pid_t pid_ = -1;
  std::string line_;
};

// ---- The benchmarks ----

struct Setup {
  std::string display;
  std::string bus;
  std::string program;
  std::string self;
  QTemporaryDir config;
  std::vector<std::string> Env() const { return ChildEnvironment(display, bus, config.path().toStdString()); }
};
Setup* g_setup = nullptr;

// ---- Phases ----

enum class Pictures { Included, Without, Only };

// A phase: the time between two stamps, with or without the picture loads
// in between, and the name of the baseline's phase that does the same work.
struct Phase {
  const char* name;
  const char* from;
  const char* to;
  Pictures pictures = Pictures::Included;
  const char* counterpart = nullptr;
  bool minusPause = false;  // the random pause lies in between
};

const Phase kPlainDecode{"plain decode of the layout pictures", "", ""};

const std::vector<Phase> kProgramPhases = {
    {"before Qt (locale, copy check, marker)", "main", "qt", Pictures::Included, "before Qt", true},
    {"Qt start (QApplication)", "qt", "qt-end", Pictures::Included, "Qt start (QApplication)"},
    {"platform services", "qt-end", "services-end"},
    {"layout choice, creating the windows", "services-end", "windows-end", Pictures::Included,
     "creating and showing the window"},
    {"first show up to the layouts", "windows-end", "layouts"},
    {"layout logo, without pictures", "layouts", "logo-layout-end", Pictures::Without},
    {"layout menu, without pictures", "logo-layout-end", "menu-layout-end", Pictures::Without},
    {"layout results, without pictures", "menu-layout-end", "finish-layout-end", Pictures::Without},
    {"layout ticket, without pictures", "finish-layout-end", "ticket-layout-end", Pictures::Without},
    {"picture loads of the layouts", "layouts", "ticket-layout-end", Pictures::Only, kPlainDecode.name},
    {"first show after the layouts", "ticket-layout-end", "show-end"},
    {"event loop up to the logo's paint", "show-end", "logo-paint", Pictures::Included, "event loop up to the paint"},
    {"paint and hand-over", "logo-paint", "first-paint", Pictures::Included, "paint and hand-over"},
};

const std::vector<Phase> kBarePhases = {
    {"before Qt", "main", "qt"},
    {"Qt start (QApplication)", "qt", "qt-end"},
    {"creating and showing the window", "qt-end", "show-end"},
    {"event loop up to the paint", "show-end", "window-paint"},
    {"paint and hand-over", "window-paint", "first-paint"},
};

std::vector<const char*> MarksOf(const std::vector<Phase>& phases) {
  std::vector<const char*> marks{"main", "first-paint"};
  for (const Phase& p : phases) {
    marks.push_back(p.from);
    marks.push_back(p.to);
  }
  return marks;
}

enum class Clock { Wall, Processor, PageFaults };

long long Read(const Stamp& t, Clock c, bool pictures) {
  switch (c) {
    case Clock::Wall: return pictures ? t.pictureWall : t.wall;
    case Clock::Processor: return pictures ? t.pictureCpu : t.cpu;
    case Clock::PageFaults: return pictures ? t.pictureFaults : t.faults;
  }
  return 0;
}

// A phase in ms on the wall clock or in processor time, or its page faults.
double PhaseValue(const Sample& s, const Phase& p, Clock c) {
  auto between = [&](const char* from, const char* to, bool pictures) {
    return static_cast<double>(Read(s.marks.at(to), c, pictures) - Read(s.marks.at(from), c, pictures));
  };
  const double all = between(p.from, p.to, false), pictures = between(p.from, p.to, true);
  double v = p.pictures == Pictures::Only ? pictures : p.pictures == Pictures::Without ? all - pictures : all;
  if (p.minusPause) v -= between("pause", "pause-end", false);
  return c == Clock::PageFaults ? v : v / 1000;
}

double TotalMs(const Sample& s, Clock c) {
  return PhaseValue(s, {"total", "main", "first-paint", Pictures::Included, nullptr, s.marks.count("pause") != 0}, c);
}

// Every start's phases (wall, processor), for the medians after the table.
struct PhaseSamples {
  std::map<std::string, std::vector<double>> wall, cpu, faults;
  void Add(const Sample& s, const std::vector<Phase>& phases) {
    for (const Phase& p : phases) {
      wall[p.name].push_back(PhaseValue(s, p, Clock::Wall));
      cpu[p.name].push_back(PhaseValue(s, p, Clock::Processor));
      faults[p.name].push_back(PhaseValue(s, p, Clock::PageFaults));
    }
    wall["total"].push_back(TotalMs(s, Clock::Wall));
    cpu["total"].push_back(TotalMs(s, Clock::Processor));
    faults["total"].push_back(TotalMs(s, Clock::PageFaults));
  }
};
PhaseSamples g_program, g_bare;
std::vector<double> g_pauses;
std::vector<double> g_freshDecodeCpu;  // processor ms of each decode in a fresh process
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

void Program(benchmark::State& state) {
  const Phase pictures = kProgramPhases[9];
  const Phase qt = kProgramPhases[1];
  const Phase layouts{"layouts", "layouts", "ticket-layout-end", Pictures::Without};
  double qtMs = 0, layoutMs = 0, pictureMs = 0, restMs = 0;
  std::vector<const char*> marks = MarksOf(kProgramPhases);
  marks.push_back("pause");
  marks.push_back("pause-end");
  for (auto _ : state) {
    const Sample s = StartProgram();
    if (!s.ok || !s.Has(marks)) {
      state.SkipWithError(s.ok ? "a phase stamp is missing" : s.error.c_str());
      break;
    }
    const double total = TotalMs(s, Clock::Wall);
    state.SetIterationTime(total / 1000.0);
    g_program.Add(s, kProgramPhases);
    g_pauses.push_back(s.marks.at("pause-end").wall / 1000.0 - s.marks.at("pause").wall / 1000.0);
    const double q = PhaseValue(s, qt, Clock::Wall), l = PhaseValue(s, layouts, Clock::Wall),
                 p = PhaseValue(s, pictures, Clock::Wall);
    qtMs += q;
    layoutMs += l;
    pictureMs += p;
    restMs += total - q - l - p;
    g_pictures = s.pictures;
  }
  using C = benchmark::Counter;
  state.counters["qt_ms"] = C(qtMs, C::kAvgIterations);
  state.counters["layouts_ms"] = C(layoutMs, C::kAvgIterations);
  state.counters["pictures_ms"] = C(pictureMs, C::kAvgIterations);
  state.counters["rest_ms"] = C(restMs, C::kAvgIterations);
}

void Bare(benchmark::State& state) {
  for (auto _ : state) {
    const Sample s = RunOnce({g_setup->self, "--bare-window"}, g_setup->Env());
    if (!s.ok || !s.Has(MarksOf(kBarePhases))) {
      state.SkipWithError(s.ok ? "a phase stamp is missing" : s.error.c_str());
      break;
    }
    state.SetIterationTime(TotalMs(s, Clock::Wall) / 1000.0);
    g_bare.Add(s, kBarePhases);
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

// The same decode once in a fresh process, every picture kept: what the
// pictures cost where their pixels land in memory touched for the first
// time, as in the program's start. For comparison beside the goal.
void PlainDecodeFresh(benchmark::State& state) {
  if (g_pictures.empty()) g_pictures = StartProgram().pictures;
  QTemporaryFile list;
  if (g_pictures.empty() || !list.open()) {
    state.SkipWithError("no pictures: the program did not list what its layouts loaded");
    return;
  }
  for (const std::string& path : g_pictures) list.write((path + "\n").c_str());
  list.flush();
  double faults = 0, cpu = 0;
  for (auto _ : state) {
    const Sample s = RunOnce({g_setup->self, "--plain-decode", list.fileName().toStdString()}, g_setup->Env());
    if (!s.ok || !s.Has({"decode", "decoded"})) {
      state.SkipWithError(s.ok ? "a stamp is missing" : s.error.c_str());
      break;
    }
    const Stamp& a = s.marks.at("decode");
    const Stamp& b = s.marks.at("decoded");
    state.SetIterationTime((b.wall - a.wall) / 1e6);
    g_freshDecodeCpu.push_back((b.cpu - a.cpu) / 1000.0);
    faults += static_cast<double>(b.faults - a.faults);
    cpu += (b.cpu - a.cpu) / 1000.0;
  }
  using C = benchmark::Counter;
  state.counters["processor_ms"] = C(cpu, C::kAvgIterations);
  state.counters["page_faults"] = C(faults, C::kAvgIterations);
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// What touching a page of fresh memory for the first time costs here, in
// processor µs per 4 KiB (the median of a few 32 MiB mappings). Virtual
// machines can make this far dearer than real hardware does.
double FreshPageMicroseconds() {
  constexpr size_t kBytes = 32u << 20, kPage = 4096;
  std::vector<double> costs;
  for (int i = 0; i < 5; ++i) {
    void* p = ::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return -1;
    timespec a{}, b{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &a);
    for (size_t at = 0; at < kBytes; at += kPage) static_cast<volatile char*>(p)[at] = 1;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &b);
    ::munmap(p, kBytes);
    costs.push_back(((b.tv_sec - a.tv_sec) * 1e9 + (b.tv_nsec - a.tv_nsec)) / 1e3 / (kBytes / kPage));
  }
  return Median(costs);
}

// Each phase's median beside its counterpart in the baseline, on the wall
// clock and in processor time (which a busy machine disturbs less), with
// the pages it touched first; the largest surplus is named.
void PrintPhases(const sbs::Reporter& reporter) {
  if (g_program.wall.empty()) return;
  const sbs::Reporter::Figures* decode = reporter.Find("start-up/plain decode of the layout pictures");
  auto base = [&](const char* name, bool cpu) {
    if (name == nullptr) return -1.0;
    if (std::strcmp(name, kPlainDecode.name) == 0) return decode ? (cpu ? decode->cpuMs : decode->ms) : -1.0;
    const auto& m = cpu ? g_bare.cpu : g_bare.wall;
    auto it = m.find(name);
    return it == m.end() ? -1.0 : Median(it->second);
  };
  auto cell = [](double v) { return v >= 0 ? QString::number(v, 'f', 2).toStdString() : std::string("-"); };
  std::printf("\nStart-up phases (medians of %zu starts; ms; the baseline's counterpart and what lies beyond it):\n",
              g_program.wall["total"].size());
  std::printf("  %-40s %9s %9s %9s | %9s %9s %9s | %7s\n", "phase", "wall", "baseline", "beyond", "processor",
              "baseline", "beyond", "faults");
  std::string largest;
  double largestBeyond = -1e9;
  for (const Phase& p : kProgramPhases) {
    const double ms = Median(g_program.wall[p.name]), cpu = Median(g_program.cpu[p.name]);
    const double b = base(p.counterpart, false), bc = base(p.counterpart, true);
    const double beyond = b >= 0 ? ms - b : ms;
    std::printf("  %-40s %9.2f %9s %9.2f | %9.2f %9s %9.2f | %7.0f\n", p.name, ms, cell(b).c_str(), beyond, cpu,
                cell(bc).c_str(), bc >= 0 ? cpu - bc : cpu, Median(g_program.faults[p.name]));
    if (beyond > largestBeyond) {
      largestBeyond = beyond;
      largest = p.name;
    }
  }
  std::printf("  %-40s %9.2f %9s %9s | %9.2f %9s %9s | %7.0f\n", "total, pause excluded",
              Median(g_program.wall["total"]), "", "", Median(g_program.cpu["total"]), "", "",
              Median(g_program.faults["total"]));
  std::printf("  %-40s %9.2f\n", "(the random pause, excluded)", Median(g_pauses));
  if (!g_bare.wall.empty()) {
    std::printf("  bare window, wall (processor) ms:");
    for (const Phase& p : kBarePhases) std::printf(" %s %.2f (%.2f);", p.name, base(p.name, false), base(p.name, true));
    std::printf(" total %.2f (%.2f), %.0f page faults\n", Median(g_bare.wall["total"]), Median(g_bare.cpu["total"]),
                Median(g_bare.faults["total"]));
    const double program = Median(g_program.cpu["total"]), bare = Median(g_bare.cpu["total"]);
    if (decode)
      std::printf("  in processor time: %.2f ms against 1.3 x (%.2f + %.2f) = %.2f ms: %.2fx the baseline\n", program,
                  bare, decode->cpuMs, 1.3 * (bare + decode->cpuMs), program / (bare + decode->cpuMs));
    if (!g_freshDecodeCpu.empty()) {
      const double fresh = Median(g_freshDecodeCpu);
      std::printf("  in processor time, against a fresh-process decode: 1.3 x (%.2f + %.2f) = %.2f ms: %.2fx\n", bare,
                  fresh, 1.3 * (bare + fresh), program / (bare + fresh));
    }
  }
  const double page = FreshPageMicroseconds();
  std::printf(
      "  a page of fresh memory touched first costs %.2f processor us here: the program's %.0f first touches "
      "come to about %.0f ms, the bare window's %.0f to %.0f ms\n",
      page, Median(g_program.faults["total"]), page * Median(g_program.faults["total"]) / 1000,
      g_bare.faults.empty() ? 0.0 : Median(g_bare.faults["total"]),
      g_bare.faults.empty() ? 0.0 : page * Median(g_bare.faults["total"]) / 1000);
  std::printf("  largest phase beyond the baseline (wall): %s, %.2f ms beyond\n", largest.c_str(), largestBeyond);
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
  if (argc > 2 && std::strcmp(argv[1], "--plain-decode") == 0) return PlainDecodeOnce(argv[2]);

  std::vector<char*> args = WithDefaults(argc, argv);
  int n = static_cast<int>(args.size()) - 1;
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;

  Setup setup;
  setup.program = (BenchProgramFolder() + QStringLiteral("brimvale")).toStdString();
  setup.self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().toStdString();
  if (!QFileInfo(QString::fromStdString(setup.program)).isExecutable()) {
    std::fprintf(stderr, "bench_startup: no program at %s\n", setup.program.c_str());
    return 1;
  }
  // A session as the kiosk has one: an X server without a window manager
  // and a session bus (without one, every start would launch a bus of its
  // own through the X server).
  Service x, bus;
  if (!x.Start({"Xvfb", "-displayfd", "{fd}", "-screen", "0",
                std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24", "-nolisten", "tcp", "-noreset"})) {
    std::fprintf(stderr, "bench_startup: Xvfb did not start (is it installed?)\n");
    return 1;
  }
  if (!bus.Start({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address={fd}"})) {
    std::fprintf(stderr, "bench_startup: dbus-daemon did not start (is it installed?)\n");
    return 1;
  }
  setup.display = ":" + x.Line();
  setup.bus = bus.Line();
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
  benchmark::RegisterBenchmark("start-up/plain decode in a fresh process, kept", PlainDecodeFresh)
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);

  sbs::Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintGoals({{"start-up to the logo's first paint",
                        {"start-up/brimvale"},
                        {"start-up/bare frameless window", "start-up/plain decode of the layout pictures"},
                        1.3,
                        0.0,
                        "1.3 x (bare window + plain decode)"},
                       {"(for comparison: fresh-process decode)",
                        {"start-up/brimvale"},
                        {"start-up/bare frameless window", "start-up/plain decode in a fresh process, kept"},
                        1.3,
                        0.0,
                        "1.3 x (bare window + fresh-process decode)"}},
                      false);
  PrintPhases(reporter);
  benchmark::Shutdown();
  return 0;
}
