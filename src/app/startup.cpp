#include "app/startup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "app/closing_time.h"
#include "app/form_main.h"
#include "app/startup_times.h"
#include "assets/pinned_files.h"
#include "platform/audio.h"
#include "platform/heartbeat.h"
#include "platform/linux_services.h"
#include "platform/speaker.h"
#include "platform/start_anew.h"
#include "platform/stop.h"
#include "platform/system_log.h"
#include "platform/x11_monitor.h"
#include "questionbank/tickets_db.h"
#include "results/keeper.h"
#include "results/results_db.h"
#include "screens/form_finish.h"
#include "screens/form_logo.h"
#include "screens/form_menu.h"
#include "screens/form_ticket.h"
#include "screens/layout_picture.h"
#include "shell/display_scale.h"
#include "shell/errors.h"
#include "shell/kiosk.h"
#include "shell/layout.h"
#include "shell/layout_pictures.h"
#include "shell/picture_cache.h"
#include "shell/termination.h"
#include "sound/audio_alsa.h"
#include "sound/settings.h"
#include "sound/signals.h"
#include "sound/speaker_pcspkr.h"
#include "sound/speech_qt.h"
#include "sound/store.h"

namespace {

void SetTerminationSignalsBlocked(bool blocked) {
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGUSR1);  // closing time, too, waits across a fresh start
  pthread_sigmask(blocked ? SIG_BLOCK : SIG_UNBLOCK, &stops, nullptr);
}

// A school's own bank is for the installed trainer. The build's own program
// folder keeps the questions of its source tree, so that what a developer
// and the tests see never depends on what the machine has installed.
QString LocalBankFor(const QString& programFolder) {
  if (QDir::cleanPath(programFolder) == QDir::cleanPath(QStringLiteral(BRIMVALE_BUILD_PROGRAM_DIR))) return {};
  return QStringLiteral(BRIMVALE_LOCAL_BANK);
}

const QString kMarkerTitle = QStringLiteral("U.I.D.");
const QString kMainClass = QStringLiteral("TFormMain");
const QString kTitle = QStringLiteral("Brimvale");

QString OwnExecutablePath() {
  // The program's own file, whatever the current folder was at start.
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

// Everything the real platform offers, alive for the whole run.
struct LinuxPlatform {
  std::unique_ptr<platform::InstanceMarks> marks;
  std::unique_ptr<platform::Display> display;
  std::unique_ptr<platform::KeyLock> keyLock;
  std::unique_ptr<platform::ScreenSaver> screenSaver;
  std::unique_ptr<platform::Clipboard> clipboard;
  std::unique_ptr<platform::Processes> processes;
  std::unique_ptr<platform::MessageBoxes> messageBoxes;
  std::unique_ptr<platform::AudioOutput> audio;
  std::unique_ptr<platform::SpeakerDevice> speaker;
  std::unique_ptr<platform::Speech> speech;

  void InstallQtServices() {
    display = platform::MakeQtDisplay();
    keyLock = platform::MakeQtKeyLock();
    screenSaver = platform::MakeX11ScreenSaver();
    clipboard = platform::MakeQtClipboard();
    processes = platform::MakeLinuxProcesses();
    messageBoxes = platform::MakeQtMessageBoxes();
    audio = MakeAlsaAudio();
    speaker = MakePcSpeaker();
    // Made here, started only when the operator has chosen reading aloud.
    speech = speech::MakeQtSpeech();
    platform::Services s = platform::services();
    s.marks = marks.get();
    s.display = display.get();
    s.keyLock = keyLock.get();
    s.screenSaver = screenSaver.get();
    s.clipboard = clipboard.get();
    s.processes = processes.get();
    s.messageBoxes = messageBoxes.get();
    s.audio = audio.get();
    s.speaker = speaker.get();
    s.speech = speech.get();
    platform::setServices(s);
  }

  // The Qt-based services go before the application object does.
  void DropQtServices() {
    platform::setServices(platform::Services{});
    speech.reset();
    speaker.reset();
    audio.reset();
    messageBoxes.reset();
    processes.reset();
    clipboard.reset();
    screenSaver.reset();
    keyLock.reset();
    display.reset();
  }
};

// The program is an X11 program: in a Wayland session it runs through
// XWayland. Runs that ask for the offscreen or minimal platform (tests), or
// for xcb with options of its own, keep their choice.
bool KeepsPlatformChoice() {
  const QByteArray asked = qgetenv("QT_QPA_PLATFORM");
  return asked.startsWith("offscreen") || asked.startsWith("minimal") || asked.startsWith("xcb");
}

// The display a -display argument names (Qt takes it with one or two
// dashes); empty when there is none, and $DISPLAY is used.
QByteArray DisplayArgument(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "-display") == 0 || std::strcmp(argv[i], "--display") == 0) return argv[i + 1];
  return {};
}

QString SoundWayName() {
  switch (ChooseSoundWay(CurrentSoundSettings(), platform::IsWin9x(), PortLibraryLoaded)) {
    case SoundWay::None: return QStringLiteral("none");
    case SoundWay::SpeakerPorts: return QStringLiteral("PC speaker");
    case SoundWay::BeepCall: return QStringLiteral("beep tones");
    case SoundWay::Recorded: return QStringLiteral("recorded sounds");
  }
  return {};
}

// The operator's line for a start: what this seat runs, and how.
void LogStart() {
  const LayoutValues& v = Layout();
  platform::SystemLog(
      platform::LogPriority::Info,
      QStringLiteral("start: version %1, layout %2x%3 on a %4x%5 monitor, scale %6, pixel ratio %7, sound: %8")
          .arg(QStringLiteral(BRIMVALE_VERSION))
          .arg(v.LayoutWidth)
          .arg(v.LayoutHeight)
          .arg(v.MonitorWidth)
          .arg(v.MonitorHeight)
          .arg(v.LayoutScale)
          .arg(ToolkitPixelRatio())
          .arg(SoundWayName()));
}

// Set when the run ends for a fresh start at a new monitor's scale: the
// program file to start.
QByteArray g_startAnew;

// What a run gives back however it ends, in this order: the decoding
// ahead, the windows (before the application object), the Qt-based
// services, and the run's own mark.
struct RunEnd {
  LinuxPlatform& pf;
  bool marked = false;
  bool qtServices = false;
  TFormMain* main = nullptr;  // owns the pages it took
  TFrm_Error* error = nullptr;
  QPointer<TFormMain> mainWindow;  // for the termination handler

  explicit RunEnd(LinuxPlatform& platform) : pf(platform) {}
  RunEnd(const RunEnd&) = delete;
  RunEnd& operator=(const RunEnd&) = delete;
  ~RunEnd() {
    CloseStartupPictureCache();
    delete error;
    delete main;
    if (qtServices) pf.DropQtServices();
    if (marked) pf.marks->DestroyMarker();
    App().TicketEnded = nullptr;
  }
};

// The process before anything is shown: termination signals, X errors, the
// display asked for, the settings lock's wait and the Russian locale.
void PrepareProcess(int argc, char** argv, bool startedAnew) {
  // A stop asked for by the system ends the program cleanly from the very
  // start, and no X error ends it at all.
  CatchTerminationSignals();
  CatchClosingTime();
  // The previous run kept the termination signals blocked across the
  // start, so that one sent meanwhile waits for the handlers just set.
  if (startedAnew) SetTerminationSignalsBlocked(false);
  EndAtOnceOnSignal(true);
  platform::InstallX11ErrorHandler();
  platform::SetX11DisplayName(DisplayArgument(argc, argv));
  // A start never waits long for the settings lock, and not at all once
  // the system asks the program to stop.
  soundstore::SetLockWait(std::chrono::seconds(2), platform::StopRequested);

  // The program's texts are Russian.
  std::setlocale(LC_ALL, "");
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

// A short random pause, so that two copies started together do not both
// miss each other's marks. A fresh start follows its own previous run,
// which has given its marks back: it goes on at once.
void PauseBeforeClaim(bool startedAnew) {
  std::mt19937 rng(static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));
  startup_times::Mark("pause");
  if (!startedAnew)
    std::this_thread::sleep_for(std::chrono::milliseconds(50 + std::uniform_int_distribution<int>(0, 199)(rng)));
  startup_times::Mark("pause-end");
}

// Said once, on stderr and in the log: the reason a start ends here.
void ReportStartProblem(const QString& problem) {
  std::fprintf(stderr, "brimvale: %s\n", problem.toLocal8Bit().constData());
  platform::SystemLog(platform::LogPriority::Error, problem);
}

// The display phase: false when there is no display to show on, said once
// before Qt would abort on it.
bool DisplayUsable(bool onX) {
  if (!onX) return true;
  const QString problem = platform::X11DisplayProblem();
  if (problem.isEmpty()) return true;
  ReportStartProblem(problem);
  return false;
}

// The single-copy phase: false when another copy runs. The search and the
// marker are no atomic pair, and two copies started together may both
// miss each other's marks; the claim before them is atomic.
bool ClaimSingleCopy(LinuxPlatform& pf) {
  pf.marks = platform::MakeX11InstanceMarks();
  if (!pf.marks->ClaimSingleCopy()) return false;
  if (pf.marks->FindTopLevelWindow(QString(), kMarkerTitle) || pf.marks->FindTopLevelWindow(kMainClass, kTitle))
    return false;
  // Our own mark, for the whole run.
  pf.marks->CreateMarker(kMarkerTitle);
  return true;
}

// The program folder is the current folder. The program file as it is now
// is also the one a fresh start runs, even should it be replaced meanwhile.
QString EnterProgramFolder() {
  QString programFile = OwnExecutablePath();
  Layout().ProgramFolder = ProgramFolderRule(programFile, QLatin1Char('/'));
  if (!Layout().ProgramFolder.isEmpty()) QDir::setCurrent(Layout().ProgramFolder);
  return programFile;
}

// Qt's command line: the platform goes there, not into the environment, so
// that programs started from here keep the session's own choice.
std::vector<char*> QtArguments(int argc, char** argv) {
  static char platformOption[] = "-platform";
  static char xcb[] = "xcb";
  std::vector<char*> args(argv, argv + argc);
  if (!KeepsPlatformChoice()) args.insert(args.end(), {platformOption, xcb});
  args.push_back(nullptr);
  return args;
}

// The settings phase: the services behind the settings, the sound and the
// windows, the heartbeat and the termination handling. false when no
// window can be made.
bool StartServices(QApplication& app, bool onX, RunEnd& end) {
  // No window can be made without Qt's D-Bus thread (see
  // SessionBusUsable): a task limit that forbids it ends the start here,
  // said once, rather than in a wait that never ends. Its thread comes
  // before the picture cache's workers, which may go without.
  if (onX && QGuiApplication::platformName() == QLatin1String("xcb") && !platform::SessionBusUsable()) {
    ReportStartProblem(QStringLiteral("no thread can be started (a task limit?): the window system needs one"));
    return false;
  }
  end.pf.InstallQtServices();
  end.qtServices = true;
  // The session's watchdog hears from the event loop from here on, also
  // while a start-up report or warning waits for the learner.
  platform::StartHeartbeat(&app);
  platform::UseDetectableAutoRepeat();  // a held Enter or Esc acts once
  // A termination signal ends whatever runs: the main window's close-down
  // once it exists, before that any modal loop (the too-small warning).
  OnTerminationSignal(&app, [&end] {
    platform::SystemLog(platform::LogPriority::Notice, QStringLiteral("ended by a signal"));
    if (end.mainWindow) {
      end.mainWindow->Terminate();
      return;
    }
    SetProgramEnding(true);
    EndModalLoops();
  });
  // From here on a signal goes through the program's own close-down.
  EndAtOnceOnSignal(false);
  startup_times::Mark("services-end");
  return true;
}

// The layout phase: false on a monitor too small for any layout, after the
// warning.
bool ChooseLayoutOrWarn(LinuxPlatform& pf) {
  if (ChooseLayout(pf.display->Monitors(), Layout())) {
    Layout().LayoutScale = Layout().DesignScale();
    return true;
  }
  platform::DropCurtain();  // the warning must be seen
  const auto [program, parameters] = pf.processes->DisplaySettingsCommand();
  RunAndWait(program, parameters);  // no display settings here: warn all the same
  ShowWarningBox(kTitle, QStringLiteral("Низкое разрешение экрана!\rТребуется разрешение 800x600 или выше."), false);
  return false;
}

// The pictures phase: a dense monitor takes the denser pictures, and the
// first show's are decoded on worker threads while the windows are made;
// the layouts of the first show take them from there.
void StartPictures() {
  UseDensePictures(Layout(), PictureFactorFor(ToolkitPixelRatio()));
  // The pictures this run may show are held open from here on: an upgrade
  // of the package meanwhile changes nothing the learner sees.
  pinned::PinFolder(Layout().ProgramFolder + Layout().LayoutFolder);
  if (!Layout().DenseLayoutFolder.isEmpty()) pinned::PinFolder(Layout().ProgramFolder + Layout().DenseLayoutFolder);
  OpenStartupPictureCache(screens::StartupPictures());
}

// Every ended ticket is kept, on a thread of its own, unless the settings
// say not to. The keeper outlives the windows (RunEnd), so that a ticket
// the program's end cuts is still kept before the program ends.
void StartKeepingResults(std::optional<results::ResultsKeeper>& keeper) {
  bool keepResults = true;
  const soundstore::BoolSetting keepSetting[] = {{soundstore::kKeepResults, &keepResults}};
  soundstore::LoadBoolSettings(soundstore::SettingsFilePath(), keepSetting);
  keeper.emplace(keepResults ? results::ResultsFilePath() : QString(), results::SeatName(),
                 QStringLiteral(BRIMVALE_VERSION));
  App().TicketEnded = [&keeper](const results::TicketRecord& ticket) { keeper->Keep(ticket); };
}

// The window phase: the main window and the screens, in their order. false
// when a stop came while the main window waited for the settings lock: no
// further window is made.
bool CreateWindows(RunEnd& end, bool startedAnew, bool mayStartAnew, ScaleFactor scale, const QString& programFile) {
  auto* formMain = new TFormMain;
  end.main = formMain;
  end.mainWindow = formMain;
  OnClosingTime(formMain, [formMain] { formMain->CloseForTheDay(); });
  if (TerminationRequested()) return false;
  auto* formMenu = new TFormMenu;
  auto* formTicket = new TFormTicket;
  auto* formFinish = new TFormFinish;
  end.error = new TFrm_Error;
  auto* formLogo = new TFormLogo;
  if (startedAnew) formMain->StartOnMenu();
  if (mayStartAnew) formMain->AllowStartAnew(scale, programFile);
  DataModule_DB().SetProgramFolder(Layout().ProgramFolder);
  DataModule_DB().SetLocalBank(LocalBankFor(Layout().ProgramFolder));
  DataModule_DB().PinBank();
  formMain->SetForms(formLogo, formMenu, formTicket, formFinish, end.error);
  formMain->winId();
  if (QGuiApplication::platformName() == QLatin1String("xcb"))
    platform::SetX11WindowClass(formMain->winId(), "TFormMain");
  if (startup_times::On()) formLogo->installEventFilter(new startup_times::FirstPaintStamp(formLogo, "logo-paint"));
  startup_times::Mark("windows-end");
  return true;
}

// The loop phase: the first show, then the message loop until the main
// window has closed. The run's exit status.
int RunLoop(TFormMain* formMain, const QString& programFile) {
  // Logged before the first show, whose layouts may report (and end the
  // program): the operator reads the start first, then what went wrong.
  LogStart();
  formMain->show();
  CloseStartupPictureCache();
  startup_times::Mark("show-end");
  // The first show runs the layouts; an error reported there may already
  // have closed the main window, and a loop started now would never end.
  if (!formMain->Closed()) QApplication::exec();
  const int status = formMain->ExitStatus();
  if (formMain->StartAnewAsked() && !TerminationRequested()) g_startAnew = programFile.toLocal8Bit();

  if (status == kExitEndedByReport)
    platform::SystemLog(platform::LogPriority::Error, QStringLiteral("ended by a report"));
  else if (!TerminationRequested() && g_startAnew.isEmpty())
    platform::SystemLog(platform::LogPriority::Info, QStringLiteral("quit"));
  return status;
}

int RunOnce(int argc, char** argv) {
  startup_times::Begin();
  // A fresh start after a monitor change: the previous run's curtain is
  // up, and the start menu shows as soon as it can.
  const bool startedAnew = platform::TakeOverFromPreviousRun();
  PrepareProcess(argc, argv, startedAnew);
  PauseBeforeClaim(startedAnew);
  if (TerminationRequested()) return 0;

  const QByteArray asked = qgetenv("QT_QPA_PLATFORM");
  const bool onX = !asked.startsWith("offscreen") && !asked.startsWith("minimal");
  if (!DisplayUsable(onX)) return 1;
  // Another copy running: end at once, silently.
  LinuxPlatform pf;
  if (!ClaimSingleCopy(pf)) return 0;
  const QString programFile = EnterProgramFolder();

  // The layouts are pixel-exact: in device pixels, or on a dense X
  // monitor in logical pixels of a factor picked from its size.
  const bool scaleFromOutside = ScaleForcedByEnvironment();
  const ScaleFactor scale = ToolkitScaleFor(onX ? platform::PrimaryMonitorFromX11() : std::nullopt);
  SetToolkitScale(scale);
  std::vector<char*> args = QtArguments(argc, argv);
  int qtArgc = static_cast<int>(args.size()) - 1;
  startup_times::Mark("qt");
  QApplication app(qtArgc, args.data());
  platform::InstallX11ErrorHandler();  // the xcb platform sets one of its own
  QApplication::setApplicationName(QStringLiteral("brimvale"));
  startup_times::Mark("qt-end");
  std::optional<results::ResultsKeeper> keeper;  // after the windows are gone
  RunEnd end(pf);                                // given back before the application object
  end.marked = true;

  if (!StartServices(app, onX, end)) return 1;
  if (!ChooseLayoutOrWarn(pf)) return ProgramEnding() ? 0 : kExitEndedByReport;
  StartPictures();
  StartKeepingResults(keeper);
  // The scale is the program's own choice on X only; the operator's, or
  // one without a monitor to measure, stays.
  const bool mayStartAnew = onX && !scaleFromOutside && QGuiApplication::platformName() == QLatin1String("xcb");
  if (!CreateWindows(end, startedAnew, mayStartAnew, scale, programFile)) return 0;
  return RunLoop(end.main, programFile);
}

}  // namespace

int RunBrimvale(int argc, char** argv) {
  const int status = RunOnce(argc, argv);
  if (g_startAnew.isEmpty()) return status;
  // Everything of the run is given back (windows, grabs, marks, the
  // application object); the new run chooses its scale afresh.
  RestoreScaleEnvironment();
  // A termination signal from here on is never lost in the exec: it ends
  // the program at once when a thread of the toolkit's (still running
  // here) takes it, and otherwise stays pending across the start for the
  // new run to act on. One that came before ends the program here.
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(SIGTERM, &byDefault, nullptr);
  sigaction(SIGINT, &byDefault, nullptr);
  SetTerminationSignalsBlocked(true);
  if (TerminationRequested()) return 0;
  platform::StartAnew(g_startAnew.constData(), argv);
  const int error = errno;
  SetTerminationSignalsBlocked(false);
  platform::SystemLog(platform::LogPriority::Error,
                      QStringLiteral("cannot start anew: %1").arg(QString::fromLocal8Bit(std::strerror(error))));
  return 1;
}
