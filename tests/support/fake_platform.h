#pragma once
// Fakes of the platform services for screens and shell tests. A
// FakePlatform installs itself into platform::services() for its lifetime.
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

#include "platform/services.h"
#include "platform/speech.h"

class QWidget;

namespace fake {

struct Display : platform::Display {
  std::vector<platform::MonitorInfo> monitors{{0, 0, 1024, 768, true}};
  int cursorX = -1, cursorY = -1;
  int beeps = 0;
  std::vector<platform::MonitorInfo> Monitors() override { return monitors; }
  void SetCursorPos(int x, int y) override { cursorX = x, cursorY = y; }
  void DefaultBeep() override { ++beeps; }
};

struct InstanceMarks : platform::InstanceMarks {
  // Windows that "exist": (class, title).
  std::vector<std::pair<QString, QString>> windows;
  bool markerCreated = false;
  bool markerDestroyed = false;
  bool claimFree = true;  // what ClaimSingleCopy answers
  bool ClaimSingleCopy() override { return claimFree; }
  bool FindTopLevelWindow(const QString& windowClass, const QString& title) override;
  bool CreateMarker(const QString& title) override;
  void DestroyMarker() override;
};

struct KeyLock : platform::KeyLock {
  bool lockResult = true;  // what Lock answers
  QStringList calls;       // "lock:<objectName>", "release"
  QWidget* lockedFor = nullptr;
  bool held = false;  // Lock sets it to lockResult; a test may take it later
  bool Lock(QWidget* window) override;
  void Release() override;
  bool Held() const override { return held; }
};

struct ScreenSaver : platform::ScreenSaver {
  int holds = 0, restores = 0;
  void Hold() override { ++holds; }
  void Restore() override { ++restores; }
};

struct Clipboard : platform::Clipboard {
  QString text;
  int sets = 0;
  void SetText(const QString& t) override { text = t, ++sets; }
};

struct Processes : platform::Processes {
  bool startable = true;
  int waitsUntilEnd = 2;  // WaitFor slices before the process "ends"
  QStringList started;    // "program parameters"
  std::pair<QString, QString> displaySettings{QStringLiteral("display-settings"), QStringLiteral("--page 3")};
  std::unique_ptr<platform::RunningProcess> Start(const QString& program, const QString& parameters) override;
  std::pair<QString, QString> DisplaySettingsCommand() override { return displaySettings; }
};

struct MessageBoxes : platform::MessageBoxes {
  std::vector<std::pair<QString, QString>> shown;  // (title, text)
  void ShowWarning(const QString& title, const QString& text) override { shown.emplace_back(title, text); }
};

// Records what it is asked to say, in order: "say:<text>", "stop". A test
// may share its log with recorders of other things (the signals) to see
// the order of both.
struct Speech : platform::Speech {
  bool available = true;  // what the service answered
  bool started = false;
  QStringList own;
  QStringList* log = &own;
  void Start() override { started = true; }
  bool Available() const override { return available; }
  void Say(const QString& text) override { *log << QStringLiteral("say:") + text; }
  void Stop() override { *log << QStringLiteral("stop"); }
  // The texts said, without the stops.
  QStringList Said() const;
};

class FakePlatform {
 public:
  FakePlatform();
  ~FakePlatform();
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  Display display;
  InstanceMarks marks;
  KeyLock keyLock;
  ScreenSaver screenSaver;
  Clipboard clipboard;
  Processes processes;
  MessageBoxes messageBoxes;
  Speech speech;

 private:
  platform::Services previous_;
};

}  // namespace fake
