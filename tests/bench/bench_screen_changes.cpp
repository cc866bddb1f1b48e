// What a learner waits for on the way through a ticket, at the 1280x1024
// layout with the shipped question bank and pictures:
//
//   question change  ShowQuestion of each mode (4:3 text, wide text, graphic
//                    variants) from the question before it, picture load and
//                    one paint of the window included; beside it a plain
//                    libpng decode of that question's pictures from memory.
//                    Goal: at most that decode + 8 ms (half a 60 Hz frame).
//   page change      ActivatePage menu -> ticket, and ShowResults with
//                    ActivatePage ticket -> results, one paint included.
//                    Goal: one 60 Hz frame (16.7 ms).
//
// Real widgets on the offscreen platform; a paint is the whole window
// rendered into one reused image, as the backing store would be. Each goal
// is judged on real time and, since a busy machine disturbs that most, on
// processor time too. The first visit of the ticket and of the results in a
// run, which turns their pictures into pixmaps, happens once and is timed
// once, apart from the medians. Run by hand after a release build (the
// program folder must exist):
//
//   build/release/bench/bench_screen_changes
//
// The program folder is build/release/program beside the bench folder, or
// $BRIMVALE_PROGRAM_DIR. Defaults: 10 repetitions, medians only; any
// --benchmark_* flag given overrides them.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "assets/picturefile.h"
#include "questionbank/tickets_db.h"
#include "screens/form_finish.h"
#include "screens/form_logo.h"
#include "screens/form_menu.h"
#include "shell/fpagecontrol.h"
#include "shell/layout.h"
#include "plain_decode.h"
#include "program_folder.h"
#include "side_by_side.h"
#include "support/fake_main_window.h"
#include "support/fake_platform.h"
#include "screens/form_ticket.h"
#include "ticket/ticket_state.h"

namespace {

constexpr int kWidth = 1280, kHeight = 1024;

// ---- The screens ----

void FillResult();

struct Screens {
  fake::FakePlatform platform;
  fake::MainWindow main;
  TFormLogo* logo = new TFormLogo;
  TFormMenu* menu = new TFormMenu;
  TFormTicket* ticket = new TFormTicket;
  TFormFinish* finish = new TFormFinish;
  QImage frame{kWidth, kHeight, QImage::Format_RGB32};

  // The main window's first show, as the program runs it.
  bool Build(QString& error) {
    platform.display.monitors = {{0, 0, kWidth, kHeight, true}};
    LayoutValues& v = Layout();
    v = LayoutValues{};
    if (!ChooseLayout(platform.display.Monitors(), v)) {
      error = QStringLiteral("no layout for 1280x1024");
      return false;
    }
    v.LayoutScale = v.LayoutWidth / 800.0;
    v.ProgramFolder = BenchProgramFolder();

    DataModule_DB().SetProgramFolder(v.ProgramFolder);
    DataModule_DB().OpenQuestionBank();
    if (!DataModule_DB().IsUsable()) {
      error = DataModule_DB().StatusText() + QStringLiteral(" in ") + v.ProgramFolder;
      return false;
    }

    // No waits and no sounds: nothing measured here waits or plays.
    ScreenHooks quiet;
    quiet.Wait = [](int) {};
    quiet.PlayOpen = quiet.PlayClose = quiet.PlayHorn = [] {};
    logo->Hooks = menu->Hooks = finish->Hooks = quiet;
    ticket->Hooks.Wait = [](int) {};
    ticket->Hooks.PlayWin = ticket->Hooks.PlayLose = [] {};

    for (QWidget* page : {static_cast<QWidget*>(logo), static_cast<QWidget*>(menu), static_cast<QWidget*>(ticket),
                          static_cast<QWidget*>(finish)})
      main.AddPage(page);
    main.Install();
    App().FillResults = [this] { finish->ShowResults(); };
    App().BeginTicket = [this] { ticket->PrepareTicket(); };
    main.Window()->setGeometry(0, 0, kWidth, kHeight);
    main.FPC()->setGeometry(0, 0, kWidth, kHeight);
    main.Window()->show();

    logo->LayoutLogo();
    menu->LayoutMenu();
    finish->LayoutFinish();
    ticket->LayoutTicket();
    if (!main.reports.empty()) {
      error = main.reports.front().message;
      return false;
    }
    main.FPC()->ActivatePage(logo);
    Paint();
    main.FPC()->ActivatePage(menu);
    Paint();
    FirstVisits();
    return true;
  }

  // The first visit of the ticket and of the results in a program run
  // costs more than the later ones (each page's pictures become pixmaps at
  // its first paint); it happens once, so it is timed once, here.
  struct Once {
    double ms = 0, cpuMs = 0;
    long pageFaults = 0;
  };
  Once firstTicket, firstResults;

  static double ThreadCpuMs() { return ThisThreadCpuNanoseconds() / 1e6; }
  static long ThreadPageFaults() { return static_cast<long>(ThisThreadPageFaults()); }
  template <class F>
  static Once Time(F f) {
    const auto wall = std::chrono::steady_clock::now();
    const double cpu = ThreadCpuMs();
    const long faults = ThreadPageFaults();
    f();
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count(),
            ThreadCpuMs() - cpu, ThreadPageFaults() - faults};
  }
  void FirstVisits() {
    DataModule_DB().OpenQuestionBank();
    ticket->PrepareTicket();
    firstTicket = Time([this] {
      main.FPC()->ActivatePage(ticket);
      Paint();
    });
    FillResult();
    firstResults = Time([this] {
      App().FillResults();
      main.FPC()->ActivatePage(finish);
      Paint();
    });
    main.FPC()->ActivatePage(menu);
    Paint();
  }

  void Paint() { main.Window()->render(&frame); }

  // The start menu's part of starting a ticket, without the signal.
  void StartTicket() {
    DataModule_DB().OpenQuestionBank();
    ticket->PrepareTicket();
    main.FPC()->ActivatePage(ticket);
    Paint();
  }

  bool Clean(benchmark::State& state) {
    if (main.reports.empty()) return true;
    state.SkipWithError(main.reports.front().message.toStdString().c_str());
    main.reports.clear();
    return false;
  }
};

Screens* g_screens = nullptr;

// ---- Question change ----

struct Mode {
  std::string title;
  int question = 0;  // row of the bank, 1..10
  int from = 0;      // the question shown before it
  std::vector<plain::Picture> pictures;
};

// The first row of each mode among the ten a ticket shows; each is reached
// from the question before it, as Continue does.
std::vector<Mode> FindModes() {
  std::vector<Mode> modes{{"4:3 text", 0, 0, {}}, {"wide text", 0, 0, {}}, {"graphic variants", 0, 0, {}}};
  TDataModule_DB& db = DataModule_DB();
  for (int n = 1; n <= kQuestionCount && db.SetRecNo(n); ++n) {
    const bool graphic = !db.FieldText(QStringLiteral("VarGraph")).isEmpty();
    const bool is43 = db.FieldInt(QStringLiteral("Aspect_43")) == 1;
    Mode& m = modes[graphic ? 2 : is43 ? 0 : 1];
    if (m.question != 0) continue;
    m.question = n;
    m.from = n == 1 ? kQuestionCount : n - 1;
    m.title += " (" + db.FieldText(QStringLiteral("Graph")).toStdString() + ")";
    plain::Picture p;
    if (plain::Read(LayoutFile(db.FieldText(QStringLiteral("Graph")) + QStringLiteral(".BPF")), p))
      m.pictures.push_back(p);
    if (graphic && plain::Read(LayoutFile(db.FieldText(QStringLiteral("VarGraph")) + QStringLiteral(".BPF")), p))
      m.pictures.push_back(p);
  }
  return modes;
}

// Beside the time: what of it went to loading the picture files and what
// to the paint, and the pages touched for the first time, per change.
void QuestionChange(benchmark::State& state, const Mode& m) {
  Screens& s = *g_screens;
  s.StartTicket();
  PictureLoadLog& loads = PictureLoads();
  double pictureNs = 0, paintNs = 0, faults = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.ticket->ShowQuestion(m.from);
    s.Paint();
    loads.on = true;
    loads.paths.clear();
    const int64_t loadedBefore = loads.nanoseconds;
    const long faultsBefore = Screens::ThreadPageFaults();
    state.ResumeTiming();
    s.ticket->ShowQuestion(m.question);
    const auto painting = std::chrono::steady_clock::now();
    s.Paint();
    paintNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - painting).count();
    pictureNs += static_cast<double>(loads.nanoseconds - loadedBefore);
    faults += static_cast<double>(Screens::ThreadPageFaults() - faultsBefore);
  }
  loads.on = false;
  state.counters["picture_ms"] = benchmark::Counter(pictureNs / 1e6, benchmark::Counter::kAvgIterations);
  state.counters["paint_ms"] = benchmark::Counter(paintNs / 1e6, benchmark::Counter::kAvgIterations);
  state.counters["page_faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
  s.Clean(state);
}

void PlainDecode(benchmark::State& state, const Mode& m) {
  for (auto _ : state) {
    for (const plain::Picture& p : m.pictures)
      if (!plain::Decode(p)) state.SkipWithError(("plain decode failed: " + p.path.toStdString()).c_str());
  }
}

// ---- Page change ----

void MenuToTicket(benchmark::State& state) {
  Screens& s = *g_screens;
  s.StartTicket();
  for (auto _ : state) {
    state.PauseTiming();
    s.main.FPC()->ActivatePage(s.menu);
    s.Paint();
    state.ResumeTiming();
    s.main.FPC()->ActivatePage(s.ticket);
    s.Paint();
  }
  s.Clean(state);
}

// A finished ticket: every question answered, six right and four wrong.
void FillResult() {
  TicketResult& r = TheTicketResult();
  r = TicketResult{};
  for (int n = 1; n <= kQuestionCount; ++n) {
    AnswerEntry& e = r.Answer(n);
    e.Answered = 1;
    e.Right = static_cast<uint8_t>(1 + n % 3);
    e.Correct = n % 5 < 3 ? 1 : 0;
    e.Chosen = e.Correct ? e.Right : static_cast<uint8_t>(e.Right % 3 + 1);
    (e.Correct ? r.RightCount : r.WrongCount)++;
  }
  r.TimeUsed = 312;
}

void TicketToResults(benchmark::State& state) {
  Screens& s = *g_screens;
  s.StartTicket();
  for (auto _ : state) {
    state.PauseTiming();
    s.main.FPC()->ActivatePage(s.ticket);
    s.Paint();
    FillResult();
    state.ResumeTiming();
    App().FillResults();
    s.main.FPC()->ActivatePage(s.finish);
    s.Paint();
  }
  s.Clean(state);
}

// Defaults go first, so that flags given on the command line win.
std::vector<char*> WithDefaults(int argc, char** argv) {
  static char reps[] = "--benchmark_repetitions=10";
  static char aggregates[] = "--benchmark_report_aggregates_only=true";
  static char minTime[] = "--benchmark_min_time=0.3";
  std::vector<char*> args{argv[0], reps, aggregates, minTime};
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  return args;
}

}  // namespace

int main(int argc, char** argv) {
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  QApplication app(argc, argv);
  std::vector<char*> args = WithDefaults(argc, argv);
  int n = static_cast<int>(args.size()) - 1;
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;

  Screens screens;
  QString error;
  if (!screens.Build(error)) {
    std::fprintf(stderr, "bench_screen_changes: %s\n", error.toLocal8Bit().constData());
    return 1;
  }
  g_screens = &screens;

  std::vector<sbs::Goal> goals;
  static const std::vector<Mode> modes = FindModes();
  for (const Mode& m : modes) {
    if (m.question == 0) continue;
    const std::string change = "question change/" + m.title;
    const std::string decode = "plain decode/" + m.title;
    benchmark::RegisterBenchmark(change.c_str(), QuestionChange, m)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(decode.c_str(), PlainDecode, m)->Unit(benchmark::kMillisecond)->UseRealTime();
    goals.push_back({"question change, " + m.title, {change}, {decode}, 1.0, 8.0, "decode + 8 ms"});
  }
  benchmark::RegisterBenchmark("page change/menu to ticket", MenuToTicket)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("page change/ticket to results", TicketToResults)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  goals.push_back({"page change, menu to ticket", {"page change/menu to ticket"}, {}, 1.0, 1000.0 / 60, "one 60 Hz frame"});
  goals.push_back(
      {"page change, ticket to results", {"page change/ticket to results"}, {}, 1.0, 1000.0 / 60, "one 60 Hz frame"});

  sbs::Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintGoals(goals, true);
  std::printf("\nFirst visits (once per program run, one sample each; the page's pictures become pixmaps):\n");
  for (const auto& [name, once] : {std::pair{"menu to ticket", screens.firstTicket},
                                   std::pair{"ticket to results", screens.firstResults}})
    std::printf("  %-20s %8.2f ms, processor %8.2f ms, %ld pages touched first\n", name, once.ms, once.cpuMs,
                once.pageFaults);
  benchmark::Shutdown();
  return 0;
}
