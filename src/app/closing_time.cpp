/*
 * Turns SIGUSR1 into a one-time callback in the Qt event loop: the handler only sets a flag and
 * writes a byte to a non-blocking self-pipe, and a socket notifier on the pipe's read end runs the
 * callback. CatchClosingTime must come first, since OnClosingTime watches the pipe only if it
 * exists and checks the flag for a signal that came already.
 */
#include "app/closing_time.h"

#include <fcntl.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <memory>

namespace {

volatile sig_atomic_t g_came = 0;
int g_pipe[2] = {-1, -1};

void Noted(int) {
  const int saved = errno;
  g_came = 1;
  if (g_pipe[1] >= 0) {
    const char c = 'c';
    [[maybe_unused]] const ssize_t n = write(g_pipe[1], &c, 1);
  }
  errno = saved;
}

}  // namespace

void CatchClosingTime() {
  if (g_pipe[0] < 0 && pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_pipe[0] = g_pipe[1] = -1;
  struct sigaction sa {};
  sa.sa_handler = Noted;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGUSR1, &sa, nullptr);
  // A fresh start keeps it blocked across its exec, so that one sent
  // meanwhile waits for this handler.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGUSR1);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void OnClosingTime(QObject* context, std::function<void()> onClosingTime) {
  auto once = std::make_shared<bool>(false);
  auto run = [once, onClosingTime = std::move(onClosingTime)] {
    if (*once) return;
    *once = true;
    onClosingTime();
  };
  if (g_pipe[0] >= 0) {
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [run] {
      char buf[16];
      // Draining the pipe lets several signals wake the notifier once; the shared flag keeps the
      // callback to one run, whether the notifier or the timer comes first.
      while (read(g_pipe[0], buf, sizeof buf) > 0) {
      }
      run();
    });
  }
  if (g_came) QTimer::singleShot(0, context, run);
}
