// A screen-saver service that never answers: it takes the service's name
// on the session bus, prints "ready", and stops itself, so every call made
// to it waits for its caller's time limit. End it with SIGKILL.
#include <QCoreApplication>
#include <QDBusConnection>
#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"))) {
    std::puts("no name");
    return 1;
  }
  std::puts("ready");
  std::fflush(stdout);
  std::raise(SIGSTOP);
  return 0;
}
