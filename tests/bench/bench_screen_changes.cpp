// What a learner waits for on the way through a ticket, with the shipped
// question bank and pictures, at three monitors: 1280x1024 (pictures at
// 1x), and a logical 1920x1080 drawn at 2x (3840x2160) and at 8/3x
// (5120x2880) with the largest layout's dense pictures ("FORM.D@2x",
// "FORM.D@2.67x"). The dense factor needs no monitor: each monitor's rows
// run in a process of their own (the benchmark starts itself again with
// --monitor=NAME), with the toolkit scaled by the factor as the program
// scales it, so the window's backing store has the monitor's device
// pixels.
//
//   question change  ShowQuestion of each mode (4:3 text, wide text, graphic
//                    variants) from the question before it, as Continue and
//                    Skip move, one paint of the window included. Its
//                    pictures were decoded ahead while the question before
//                    it was on screen (that question is shown, and the
//                    decode-ahead finished, outside the timing); beside it
//                    a plain libpng decode of those pictures from memory,
//                    which is what the change would cost without it.
//   feedback         ApplyAnswer with a right and with a wrong variant
//                    selected, on a graphic question (its marks are
//                    pictures) and a text question, one paint included.
//   page change      ActivatePage menu -> ticket, and ShowResults with
//                    ActivatePage ticket -> results, one paint included;
//                    the latter also with the ended ticket handed to the
//                    program's keeper (its log line and database write on
//                    the keeper's thread meanwhile), beside the same change
//                    without: keeping a ticket must add nothing to it.
//
// Goal of every row: one 60 Hz frame (16.7 ms). Real widgets on the
// offscreen platform; a paint is what the toolkit paints into the window's
// backing store for the update the change asked for (the changed regions,
// not the whole window). Each goal is judged on real time and, since a busy machine
// disturbs that most, on processor time too. The first visit of the ticket
// and of the results, which turns their pictures into pixmaps, happens
// once per monitor and is timed once, apart from the medians. Run by hand
// after a release build (the program folder must exist):
//
//   build/release/bench/bench_screen_changes
//
// The program folder is build/release/program beside the bench folder, or
// $BRIMVALE_PROGRAM_DIR. Defaults: 10 repetitions, medians only; any
// --benchmark_* flag given overrides them (--benchmark_filter=2x/ runs one
// monitor's rows).
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "assets/picturefile.h"
#include "plain_decode.h"
#include "program_folder.h"
#include "questionbank/tickets_db.h"
#include "results/keeper.h"
#include "screens/form_finish.h"
#include "screens/form_logo.h"
#include "screens/form_menu.h"
#include "screens/form_ticket.h"
#include "shell/display_scale.h"
#include "shell/fpagecontrol.h"
#include "shell/layout.h"
#include "shell/layout_pictures.h"
#include "shell/picture_cache.h"
#include "side_by_side.h"
#include "support/fake_main_window.h"
#include "support/fake_platform.h"
#include "ticket/ticket_state.h"

namespace {

// A monitor the rows are measured at: its size in logical pixels and the
// factor of its device pixels.
struct Monitor {
  std::string name;  // the prefix of its rows
  int width = 0, height = 0;
  ScaleFactor factor;
};

const std::vector<Monitor>& Monitors() {
  static const std::vector<Monitor> monitors{{"1x", 1280, 1024, ScaleFactor{}},
                                             {"2x", 1920, 1080, ScaleFactor{2, 1}},
                                             {"8/3x", 1920, 1080, ScaleFactor{8, 3}}};
  return monitors;
}

// ---- The screens ----

void FillResult();

struct Screens {
  explicit Screens(const Monitor& m) : monitor(m) {}

  Monitor monitor;
  fake::FakePlatform platform;
  fake::MainWindow main;
  TFormLogo* logo = new TFormLogo;
  TFormMenu* menu = new TFormMenu;
  TFormTicket* ticket = new TFormTicket;
  TFormFinish* finish = new TFormFinish;

  // The main window's first show, as the program runs it.
  bool Build(QString& error) {
    const int w = monitor.width, h = monitor.height;
    platform.display.monitors = {{0, 0, w, h, true}};
    LayoutValues& v = Layout();
    v = LayoutValues{};
    if (!ChooseLayout(platform.display.Monitors(), v)) {
      error = QStringLiteral("no layout for %1x%2").arg(w).arg(h);
      return false;
    }
    v.LayoutScale = v.DesignScale();
    v.ProgramFolder = BenchProgramFolder();
    UseDensePictures(v, monitor.factor);
    if (monitor.factor.Value() > 1 && !QFileInfo(v.ProgramFolder + v.DenseLayoutFolder).isDir()) {
      error = QStringLiteral("no dense pictures ") + v.DenseLayoutFolder;
      return false;
    }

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
    App().FillResults = [this] { finish->ShowResults(ticket->State()); };
    App().BeginTicket = [this] { ticket->PrepareTicket(); };
    main.Window()->setGeometry(0, 0, w, h);
    main.FPC()->setGeometry(0, 0, w, h);
    main.Window()->show();
    // Painting waits for the window to be on screen, as in the program.
    if (!QTest::qWaitForWindowExposed(main.Window())) {
      error = QStringLiteral("the window was never exposed");
      return false;
    }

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

  // The update the change asked for, painted now into the backing store,
  // as the event loop would paint it next.
  void Paint() {
    QCoreApplication::sendPostedEvents();
    QEvent update(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(main.Window(), &update);
  }

  // The start menu's part of starting a ticket, without the signal.
  void StartTicket() {
    DataModule_DB().OpenQuestionBank();
    ticket->PrepareTicket();
    main.FPC()->ActivatePage(ticket);
    Paint();
  }

  // Shows question from, as the learner reads it: the next one's pictures
  // are decoded ahead meanwhile.
  void ShowAndRead(int from) {
    ticket->ShowQuestion(from);
    Paint();
    ticket->QuestionPicturesAhead().WaitIdle();
  }

  bool Clean(benchmark::State& state) {
    if (main.reports.empty()) return true;
    state.SkipWithError(main.reports.front().message.toStdString().c_str());
    main.reports.clear();
    return false;
  }
};

// Paint events delivered, all widgets: shows that a paint painted.
struct PaintCounter : QObject {
  long paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};
PaintCounter* g_paints = nullptr;

// The screens of the monitor whose rows run now (one at a time: the layout
// values are the program's one set).
Screens* g_screens = nullptr;

// ---- Question change ----

struct Mode {
  std::string title;
  int question = 0;  // row of the bank, 1..10
  int from = 0;      // the question shown before it
  std::vector<plain::Picture> pictures;
};

// The first row of each mode among the ten a ticket shows; each is reached
// from the question before it, as Continue does. The pictures of the
// monitor whose layout values are set.
std::vector<Mode> FindModes() {
  std::vector<Mode> modes{{"4:3 text", 0, 0, {}}, {"wide text", 0, 0, {}}, {"graphic variants", 0, 0, {}}};
  TDataModule_DB& db = DataModule_DB();
  const auto read = [](const QString& name, std::vector<plain::Picture>& into) {
    const LayoutPicturePlaces places = PlacesOfLayoutPicture(name + QStringLiteral(".BPF"));
    plain::Picture p;
    if ((!places.dense.isEmpty() && plain::Read(places.dense, p)) || plain::Read(places.plain, p)) into.push_back(p);
  };
  for (int n = 1; n <= kQuestionCount && db.SetRecNo(n); ++n) {
    const bool graphic = !db.FieldText(QStringLiteral("VarGraph")).isEmpty();
    const bool is43 = db.FieldInt(QStringLiteral("Aspect_43")) == 1;
    Mode& m = modes[graphic ? 2 : is43 ? 0 : 1];
    if (m.question != 0) continue;
    m.question = n;
    m.from = n == 1 ? kQuestionCount : n - 1;
    m.title += " (" + db.FieldText(QStringLiteral("Graph")).toStdString() + ")";
    read(db.FieldText(QStringLiteral("Graph")), m.pictures);
    if (graphic) read(db.FieldText(QStringLiteral("VarGraph")), m.pictures);
  }
  return modes;
}

// Beside the time: what of it went to taking the pictures (waiting for the
// decode-ahead, or loading on this thread) and what to the paint, and the
// pages touched for the first time, per change.
void QuestionChange(benchmark::State& state, const Mode& m) {
  Screens& s = *g_screens;
  s.StartTicket();
  PictureLoadLog& loads = PictureLoads();
  double pictureNs = 0, paintNs = 0, faults = 0, decodedHere = 0, painted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.ShowAndRead(m.from);
    loads.on = true;
    loads.paths.clear();
    const int64_t loadedBefore = loads.nanoseconds;
    const long faultsBefore = Screens::ThreadPageFaults();
    const long paintsBefore = g_paints->paints;
    state.ResumeTiming();
    s.ticket->ShowQuestion(m.question);
    const auto painting = std::chrono::steady_clock::now();
    s.Paint();
    state.PauseTiming();
    paintNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - painting).count();
    pictureNs += static_cast<double>(loads.nanoseconds - loadedBefore);
    faults += static_cast<double>(Screens::ThreadPageFaults() - faultsBefore);
    decodedHere += static_cast<double>(loads.paths.size());
    painted += static_cast<double>(g_paints->paints - paintsBefore);
    state.ResumeTiming();
  }
  loads.on = false;
  state.counters["picture_ms"] = benchmark::Counter(pictureNs / 1e6, benchmark::Counter::kAvgIterations);
  state.counters["paint_ms"] = benchmark::Counter(paintNs / 1e6, benchmark::Counter::kAvgIterations);
  state.counters["page_faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
  state.counters["gui_decodes"] = benchmark::Counter(decodedHere, benchmark::Counter::kAvgIterations);
  state.counters["widgets_painted"] = benchmark::Counter(painted, benchmark::Counter::kAvgIterations);
  s.Clean(state);
}

void PlainDecode(benchmark::State& state, const Mode& m) {
  for (auto _ : state) {
    for (const plain::Picture& p : m.pictures)
      if (!plain::Decode(p)) state.SkipWithError(("plain decode failed: " + p.path.toStdString()).c_str());
  }
}

// ---- Feedback after Apply ----

// Question m.question on screen, unanswered, with the right variant (or
// another one) selected; then Apply.
void Feedback(benchmark::State& state, const Mode& m, bool right) {
  Screens& s = *g_screens;
  s.StartTicket();
  TicketState& t = s.ticket->State();
  for (auto _ : state) {
    state.PauseTiming();
    if (t.AnswerShown) {
      t.Result = TicketResult{};
      s.ticket->ResetBottomPanel();
    }
    s.ticket->ShowQuestion(m.from);
    s.ticket->ShowQuestion(m.question);
    const int rightPos = t.Plan(m.question).RightPos;
    const int pos = right ? rightPos : rightPos % std::max<int>(t.VariantCount, 1) + 1;
    uint16_t key = static_cast<uint16_t>(vk::Digit1 + pos - 1);
    s.main.FormKeyDown(nullptr, key, Qt::NoModifier);
    s.Paint();
    state.ResumeTiming();
    s.ticket->ApplyAnswer();
    s.Paint();
  }
  if (!t.AnswerShown) state.SkipWithError("no answer was shown");
  s.Clean(state);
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
  TicketResult& r = g_screens->ticket->State().Result;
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

// keep: the ended ticket is handed to a real keeper, as in the program
// (its log line and its database write run on the keeper's thread, while
// the results page is shown and painted); without, nobody takes it.
void TicketToResults(benchmark::State& state, bool keep) {
  Screens& s = *g_screens;
  QTemporaryDir data;
  results::ResultsKeeper keeper(data.filePath(QStringLiteral("results.sqlite")), QStringLiteral("bench"),
                                QStringLiteral("0"));
  if (keep) App().TicketEnded = [&keeper](const results::TicketRecord& r) { keeper.Keep(r); };
  s.StartTicket();
  for (auto _ : state) {
    state.PauseTiming();
    keeper.Drain();
    s.ticket->PrepareTicket();
    s.main.FPC()->ActivatePage(s.ticket);
    s.Paint();
    FillResult();
    state.ResumeTiming();
    App().FillResults();
    s.main.FPC()->ActivatePage(s.finish);
    s.Paint();
  }
  App().TicketEnded = nullptr;
  s.Clean(state);
}

// Registers the rows of one monitor, whose screens are built; their goals
// go to goals.
void RegisterRows(const Monitor& mon, std::vector<sbs::Goal>& goals) {
  constexpr double kFrameMs = 1000.0 / 60;
  const std::string budget = "one 60 Hz frame";
  const auto add = [&](const std::string& title, const std::string& row, const std::string& baseline) {
    goals.push_back({mon.name + " " + title,
                     {row},
                     baseline.empty() ? std::vector<std::string>{} : std::vector<std::string>{baseline},
                     0.0,
                     kFrameMs,
                     budget});
  };
  // Owned here for the run: RegisterBenchmark copies the mode into its
  // closure.
  const std::vector<Mode> modes = FindModes();
  for (const Mode& m : modes) {
    if (m.question == 0) continue;
    const std::string change = mon.name + "/question change/" + m.title;
    const std::string decode = mon.name + "/plain decode/" + m.title;
    benchmark::RegisterBenchmark(change.c_str(), QuestionChange, m)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(decode.c_str(), PlainDecode, m)->Unit(benchmark::kMillisecond)->UseRealTime();
    add("question change, " + m.title, change, decode);
  }
  for (const Mode& m : modes) {
    if (m.question == 0 || m.title.rfind("4:3", 0) == 0) continue;  // one text mode is enough
    for (const bool right : {true, false}) {
      const std::string row = mon.name + "/feedback/" + (right ? "right, " : "wrong, ") + m.title;
      benchmark::RegisterBenchmark(row.c_str(), Feedback, m, right)->Unit(benchmark::kMillisecond)->UseRealTime();
      add(std::string("feedback, ") + (right ? "right, " : "wrong, ") + m.title, row, "");
    }
  }
  const std::string toTicket = mon.name + "/page change/menu to ticket";
  const std::string toResults = mon.name + "/page change/ticket to results";
  const std::string toResultsKept = mon.name + "/page change/ticket to results, ticket kept";
  benchmark::RegisterBenchmark(toTicket.c_str(), MenuToTicket)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark(toResults.c_str(), TicketToResults, false)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark(toResultsKept.c_str(), TicketToResults, true)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  add("page change, menu to ticket", toTicket, "");
  add("page change, ticket to results", toResults, "");
  // Keeping the ticket adds nothing the learner waits for: beside the
  // same change with nobody taking the ticket.
  add("page change, ticket to results, ticket kept", toResultsKept, toResults);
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

// The rows of every monitor, each in a process of its own: the toolkit's
// scale is set once per process. Their output is passed on, but for the
// rows of their side-by-side tables, which are gathered into one.
constexpr char kRowPrefix[] = "@row";

int RunEveryMonitor(int argc, char** argv) {
  std::vector<std::string> rows;
  int status = 0;
  for (const Monitor& mon : Monitors()) {
    // Every argument in single quotes, for the shell popen runs.
    const auto quote = [](std::string& to, const char* arg) {
      to.push_back('\'');
      for (const char* c = arg; *c != '\0'; ++c) {
        if (*c == '\'')
          to.append("'\\''");
        else
          to.push_back(*c);
      }
      to.push_back('\'');
    };
    std::string command;
    quote(command, argv[0]);
    command.append(" --monitor=").append(mon.name);
    for (int i = 1; i < argc; ++i) {
      command.push_back(' ');
      quote(command, argv[i]);
    }
    std::fflush(stdout);
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr) return 1;
    char line[4096];
    while (std::fgets(line, sizeof line, child) != nullptr) {
      // A row may follow the colour codes of the line before it.
      if (const char* row = std::strstr(line, kRowPrefix); row != nullptr)
        rows.emplace_back(row + sizeof kRowPrefix - 1);
      else
        std::fputs(line, stdout);
    }
    if (pclose(child) != 0) status = 1;
  }
  sbs::Reporter::PrintGoalsHeader();
  for (const std::string& row : rows) std::fputs(row.c_str(), stdout);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // --monitor=NAME runs that monitor's rows; without it, every monitor's.
  const Monitor* mon = nullptr;
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--monitor=", 10) != 0) {
      rest.push_back(argv[i]);
      continue;
    }
    for (const Monitor& m : Monitors())
      if (m.name == argv[i] + 10) mon = &m;
    if (mon == nullptr) {
      std::fprintf(stderr, "bench_screen_changes: no monitor %s (1x, 2x, 8/3x)\n", argv[i] + 10);
      return 1;
    }
  }
  if (mon == nullptr) return RunEveryMonitor(argc, argv);

  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  SetToolkitScale(mon->factor);
  QApplication app(argc, argv);
  PaintCounter paints;
  g_paints = &paints;
  app.installEventFilter(&paints);
  std::vector<char*> args = WithDefaults(static_cast<int>(rest.size()), rest.data());
  int n = static_cast<int>(args.size()) - 1;
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;

  std::fprintf(stderr, "bench_screen_changes: %s, device pixel ratio %.3f\n", mon->name.c_str(), ToolkitPixelRatio());
  Screens screens(*mon);
  // The first visits in Build already fill a result through it.
  g_screens = &screens;
  QString error;
  if (!screens.Build(error)) {
    std::fprintf(stderr, "bench_screen_changes: %s: %s\n", mon->name.c_str(), error.toLocal8Bit().constData());
    g_screens = nullptr;
    return 1;
  }
  std::vector<sbs::Goal> goals;
  RegisterRows(*mon, goals);
  sbs::Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::fflush(stdout);
  reporter.PrintGoals(goals, true, kRowPrefix, false);
  std::printf("\nFirst visits at %s (once per program run, one sample each; the page's pictures become pixmaps):\n",
              mon->name.c_str());
  for (const auto& [name, once] :
       {std::pair{"menu to ticket", screens.firstTicket}, std::pair{"ticket to results", screens.firstResults}})
    std::printf("  %-20s %8.2f ms, processor %8.2f ms, %ld pages touched first\n", name, once.ms, once.cpuMs,
                once.pageFaults);
  g_screens = nullptr;
  benchmark::Shutdown();
  return 0;
}
