// Times what a key does to a window as the X server sees it: presses and
// releases the key through the server's test extension, as a keyboard
// would, and prints every region the window's pixels changed in, with the
// milliseconds since the press, until the window has been still for a
// while. What the program thinks it drew does not count here; only what
// reached the server does.
//
//   frame_clock WINDOW KEYSYM [--hold-ms N] [--quiet-ms N] [--max-ms N]
//
// Output: one line per changed rectangle, "MS X Y W H", in the window's
// coordinates.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <sys/select.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

int Usage() {
  std::fprintf(stderr, "usage: frame_clock WINDOW KEYSYM [--hold-ms N] [--quiet-ms N] [--max-ms N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const Window window = std::strtoul(argv[1], nullptr, 0);
  const KeySym keysym = XStringToKeysym(argv[2]);
  int holdMs = 40, quietMs = 600, maxMs = 3000;
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string opt = argv[i];
    const int v = std::atoi(argv[i + 1]);
    if (opt == "--hold-ms")
      holdMs = v;
    else if (opt == "--quiet-ms")
      quietMs = v;
    else if (opt == "--max-ms")
      maxMs = v;
    else
      return Usage();
  }
  if (window == 0 || keysym == NoSymbol) return Usage();

  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "frame_clock: no display\n");
    return 1;
  }
  int damageEvent = 0, damageError = 0, xtestEvent = 0, xtestError = 0, major = 0, minor = 0;
  if (!XDamageQueryExtension(dpy, &damageEvent, &damageError) ||
      !XTestQueryExtension(dpy, &xtestEvent, &xtestError, &major, &minor)) {
    std::fprintf(stderr, "frame_clock: the server has no damage or test extension\n");
    return 1;
  }
  const KeyCode keycode = XKeysymToKeycode(dpy, keysym);
  if (keycode == 0) {
    std::fprintf(stderr, "frame_clock: no key for %s\n", argv[2]);
    return 1;
  }
  const Damage damage = XDamageCreate(dpy, window, XDamageReportRawRectangles);
  XSync(dpy, False);
  // What was drawn before the press is not this key's doing.
  XDamageSubtract(dpy, damage, None, None);
  while (XPending(dpy)) {
    XEvent e;
    XNextEvent(dpy, &e);
  }

  const Clock::time_point t0 = Clock::now();
  XTestFakeKeyEvent(dpy, keycode, True, CurrentTime);
  XFlush(dpy);
  bool released = false;
  double lastChange = 0;
  const int fd = ConnectionNumber(dpy);
  for (;;) {
    const double now = MsSince(t0);
    if (!released && now >= holdMs) {
      XTestFakeKeyEvent(dpy, keycode, False, CurrentTime);
      XFlush(dpy);
      released = true;
    }
    if (now >= maxMs || (released && lastChange > 0 && now - lastChange >= quietMs)) break;
    while (XPending(dpy)) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type != damageEvent + XDamageNotify) continue;
      const auto* d = reinterpret_cast<const XDamageNotifyEvent*>(&e);
      lastChange = MsSince(t0);
      std::printf("%.2f %d %d %d %d\n", lastChange, d->area.x, d->area.y, d->area.width, d->area.height);
    }
    const double wait = released ? quietMs / 4.0 : holdMs - now;
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(fd, &fds);
    timeval tv{0, static_cast<suseconds_t>(std::max(1.0, std::min(wait, 10.0)) * 1000)};
    select(fd + 1, &fds, nullptr, nullptr, &tv);
  }
  if (!released) XTestFakeKeyEvent(dpy, keycode, False, CurrentTime);
  XDamageDestroy(dpy, damage);
  XCloseDisplay(dpy);
  return 0;
}
