#pragma once
// The operating-system services the programs use, one interface each. The
// programs reach them through services(); main() installs the Linux
// implementations, tests install fakes (tests/support/fake_platform.h).
#include <QString>
#include <memory>
#include <vector>

class QWidget;

namespace platform {

struct MonitorInfo {
  int left = 0, top = 0, width = 0, height = 0;
  bool primary = false;
};

// Monitors, pointer position and the default beep.
class Display {
 public:
  virtual ~Display() = default;
  // In the system's enumeration order.
  virtual std::vector<MonitorInfo> Monitors() = 0;
  virtual void SetCursorPos(int x, int y) = 0;
  virtual void DefaultBeep() = 0;
  // Keeps a kiosk window before the learner from now on: on every desktop,
  // above other windows, and shown again whenever the window manager hides
  // it (minimise, show-desktop). Call before the window is first shown.
  virtual void PinWindow(QWidget* window) { (void)window; }
};

// The marks by which a running copy is recognised.
class InstanceMarks {
 public:
  virtual ~InstanceMarks() = default;
  // Takes the running-copy claim of this display in one atomic step: of any
  // number of copies started together exactly one gets true. The claim is
  // held until the process ends, however it ends. Without a display there
  // is nothing to share, and the claim is granted.
  virtual bool ClaimSingleCopy() = 0;
  // A top-level window titled title (case-insensitive) exists; with a
  // non-empty windowClass its class must match too.
  virtual bool FindTopLevelWindow(const QString& windowClass, const QString& title) = 0;
  // The hidden 1x1 marker window; it stays until DestroyMarker.
  virtual bool CreateMarker(const QString& title) = 0;
  virtual void DestroyMarker() = 0;
};

// Locks the system key combinations (window switching, closing) for one window.
class KeyLock {
 public:
  virtual ~KeyLock() = default;
  // Holds the lock for window from now on, taking it again whenever the
  // system drops it, until Release or a Lock for another window; true when
  // it is in force at once.
  virtual bool Lock(QWidget* window) = 0;
  virtual void Release() = 0;
  // Whether the lock is in force right now (it may have been taken later
  // than Lock, or lost for a while).
  virtual bool Held() const = 0;
};

// Screen saver and display power-down.
class ScreenSaver {
 public:
  virtual ~ScreenSaver() = default;
  virtual void Hold() = 0;
  virtual void Restore() = 0;
};

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual void SetText(const QString& text) = 0;
};

class RunningProcess {
 public:
  virtual ~RunningProcess() = default;
  // Waits up to ms; true when the process has ended.
  virtual bool WaitFor(int ms) = 0;
};

class Processes {
 public:
  virtual ~Processes() = default;
  // Starts program with its parameters; null when it cannot be started.
  virtual std::unique_ptr<RunningProcess> Start(const QString& program, const QString& parameters) = 0;
  // The desktop's display-settings program as a program and its
  // parameters; an empty program when this desktop has none.
  virtual std::pair<QString, QString> DisplaySettingsCommand() = 0;
};

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // A modal warning box with an OK button.
  virtual void ShowWarning(const QString& title, const QString& text) = 0;
};

class AudioOutput;    // sound/ : PCM playback (ALSA)
class SpeakerDevice;  // sound/ : the PC speaker's tone generator
class Speech;         // platform/speech.h : texts read aloud

struct Services {
  Display* display = nullptr;
  InstanceMarks* marks = nullptr;
  KeyLock* keyLock = nullptr;
  ScreenSaver* screenSaver = nullptr;
  Clipboard* clipboard = nullptr;
  Processes* processes = nullptr;
  MessageBoxes* messageBoxes = nullptr;
  AudioOutput* audio = nullptr;
  SpeakerDevice* speaker = nullptr;
  Speech* speech = nullptr;
};

Services& services();
void setServices(const Services& s);

// The system belongs to the Windows 9x family: never here. The rules that
// ask (the key lock, the way tones are given) keep their place all the same.
constexpr bool IsWin9x() { return false; }

}  // namespace platform
