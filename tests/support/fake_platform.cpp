/*
 * Gives each platform service a fake that records its calls and answers from fields a test sets.
 * FakePlatform points platform::services() at its own members while it lives and restores the
 * saved table when destroyed.
 */
#include "support/fake_platform.h"

#include <QWidget>

namespace fake {

bool InstanceMarks::FindTopLevelWindow(const QString& windowClass, const QString& title) {
  for (const auto& [cls, ttl] : windows) {
    // Titles match case-insensitively and classes exactly; an empty class matches any, so ("",
    // "main") finds ("Cls", "MAIN").
    if (ttl.compare(title, Qt::CaseInsensitive) != 0) continue;
    if (windowClass.isEmpty() || cls == windowClass) return true;
  }
  return false;
}

bool InstanceMarks::CreateMarker(const QString& title) {
  markerCreated = true;
  // The marker is listed with an empty class, so a later lookup of its title finds it.
  windows.emplace_back(QString(), title);
  return true;
}

void InstanceMarks::DestroyMarker() { markerDestroyed = true; }

bool KeyLock::Lock(QWidget* window) {
  calls << QStringLiteral("lock:") + (window ? window->objectName() : QStringLiteral("null"));
  lockedFor = window;
  // A refused lock leaves held false but still records lockedFor.
  held = lockResult;
  return lockResult;
}

void KeyLock::Release() {
  calls << QStringLiteral("release");
  lockedFor = nullptr;
  held = false;
}

namespace {
struct Running : platform::RunningProcess {
  int remaining;
  explicit Running(int n) : remaining(n) {}
  // Counts down per call: with waitsUntilEnd 2 the first WaitFor answers false and the second
  // true; with 0 or less the first is already true.
  bool WaitFor(int) override { return --remaining <= 0; }
};
}  // namespace

std::unique_ptr<platform::RunningProcess> Processes::Start(const QString& program, const QString& parameters) {
  started << program + QLatin1Char(' ') + parameters;
  // The attempt is logged even when starting is refused.
  if (!startable) return nullptr;
  return std::make_unique<Running>(waitsUntilEnd);
}

QStringList Speech::Said() const {
  QStringList said;
  for (const QString& entry : *log)
    if (entry.startsWith(QStringLiteral("say:"))) said << entry.mid(4);
  return said;
}

FakePlatform::FakePlatform() : previous_(platform::services()) {
  // Services this fake does not replace keep the values they had before.
  platform::Services s = previous_;
  s.display = &display;
  s.marks = &marks;
  s.keyLock = &keyLock;
  s.screenSaver = &screenSaver;
  s.clipboard = &clipboard;
  s.processes = &processes;
  s.messageBoxes = &messageBoxes;
  s.speech = &speech;
  platform::setServices(s);
}

FakePlatform::~FakePlatform() { platform::setServices(previous_); }

}  // namespace fake
