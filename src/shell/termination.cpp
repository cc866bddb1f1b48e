#include "shell/termination.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QWidget>
#include <csignal>

#include <atomic>

#include "platform/stop.h"
#include "platform/system_log.h"

namespace {

// [0] written by the handler, [1] watched by the event loop.
int g_fds[2] = {-1, -1};
std::atomic<bool> g_endAtOnce{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read in a signal handler");

void OnSignal(int) {
  if (g_endAtOnce.load(std::memory_order_relaxed)) {
    platform::SendPreparedSystemLogLine();
    ::_exit(0);
  }
  platform::RequestStop();
  // Only async-signal-safe work here. A full socket already holds a wake-up.
  const char byte = 1;
  [[maybe_unused]] ssize_t n = ::write(g_fds[0], &byte, 1);
}

}  // namespace

void CatchTerminationSignals() {
  if (g_fds[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_fds) != 0) {
    g_fds[0] = g_fds[1] = -1;
  }
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

void EndAtOnceOnSignal(bool on) {
  if (on)
    platform::PrepareSystemLogLine(platform::LogPriority::Notice,
                                   QStringLiteral("ended by a signal during the start, before any window"));
  g_endAtOnce.store(on, std::memory_order_relaxed);
}

bool TerminationRequested() { return platform::StopRequested(); }

void OnTerminationSignal(QObject* context, std::function<void()> onSignal) {
  if (g_fds[1] < 0) return;
  auto* notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, context);
  QObject::connect(notifier, &QSocketNotifier::activated, context, [onSignal = std::move(onSignal)] {
    char bytes[64];
    while (::read(g_fds[1], bytes, sizeof bytes) > 0) {
    }
    onSignal();
  });
}

void EndModalLoops() {
  // Innermost first: a pop-up menu sits above the dialog that opened it.
  // Bounded, in case a window will not go.
  for (int i = 0; i < 32; ++i) {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      popup->close();
      continue;
    }
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) break;
    // done() ends the dialog's loop without asking the dialog, which may
    // refuse a close.
    dialog->done(QDialog::Rejected);
  }
}
