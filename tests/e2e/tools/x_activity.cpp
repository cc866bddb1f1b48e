// Counts what a window and the window manager do on the X server over a
// span of time, as any other client of the session sees it: a count, not a
// time, so that it reads the same on a busy machine.
//   x_activity count SECONDS WINDOW
//       prints "stacking N restacks N properties N focus N": changes of the
//       root's _NET_CLIENT_LIST_STACKING, ConfigureNotify events among the
//       root's children (every raise or lower is one), property changes on
//       WINDOW, and focus changes of WINDOW;
//   x_activity ping SECONDS WINDOW
//       sends WINDOW a _NET_WM_PING and waits for its answer: 0 once the
//       program's event loop has served it, 1 when SECONDS pass first. A
//       program busy with something that does not serve its events (a
//       signal played to its end) answers only after it. 4 when the window
//       is gone or goes meanwhile.
//   x_activity settle SECONDS QUIET_MS WINDOW
//       waits until WINDOW's program has taken every key sent before it
//       and then drew nothing new on WINDOW for QUIET_MS: a button's press
//       and release draw a frame every 50 ms or so, and a key that comes
//       meanwhile is dropped on purpose. 0 once settled, 1 when SECONDS pass
//       first, 3 when the server cannot report drawing, 4 when the window is
//       gone.
//   x_activity wm SECONDS
//       asks the window manager for the frame of a window of its own and
//       waits for the answer: 0 once the window manager has served every
//       event that came before, 1 when SECONDS pass first (or there is no
//       window manager that answers).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// The window was destroyed (its program ended) before it answered.
constexpr int kGone = 4;

// Serves events until the deadline; on_event returns true to stop early.
template <typename F>
bool RunUntil(Display* dpy, Clock::time_point deadline, F on_event) {
  for (;;) {
    while (XPending(dpy) > 0) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (on_event(e)) return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left));
  }
}

int Count(Display* dpy, double seconds, Window w) {
  const Window root = DefaultRootWindow(dpy);
  const Atom stackingAtom = XInternAtom(dpy, "_NET_CLIENT_LIST_STACKING", False);
  XSelectInput(dpy, root, PropertyChangeMask | SubstructureNotifyMask);
  XSelectInput(dpy, w, PropertyChangeMask | FocusChangeMask);
  XSync(dpy, False);
  long stacking = 0, restacks = 0, properties = 0, focus = 0;
  const auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
  RunUntil(dpy, deadline, [&](const XEvent& e) {
    if (e.type == PropertyNotify && e.xproperty.window == root && e.xproperty.atom == stackingAtom) ++stacking;
    if (e.type == PropertyNotify && e.xproperty.window == w) ++properties;
    if (e.type == ConfigureNotify && e.xconfigure.event == root) ++restacks;
    if ((e.type == FocusIn || e.type == FocusOut) && e.xfocus.window == w) ++focus;
    return false;
  });
  std::printf("stacking %ld restacks %ld properties %ld focus %ld\n", stacking, restacks, properties, focus);
  return 0;
}

Clock::time_point After(double seconds) {
  return Clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
}

int Ping(Display* dpy, double seconds, Window w) {
  const Window root = DefaultRootWindow(dpy);
  const Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(dpy, "_NET_WM_PING", False);
  // The answer comes back to the root, with the time stamp sent, to every
  // client that selects structure or substructure events there (toolkits
  // differ; the window manager keeps the redirect to itself).
  XSelectInput(dpy, root, StructureNotifyMask | SubstructureNotifyMask);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(dpy, w, &attributes)) return kGone;
  XSelectInput(dpy, w, StructureNotifyMask);
  XSync(dpy, False);
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = protocols;
  ev.xclient.format = 32;
  const long stamp = static_cast<long>(Clock::now().time_since_epoch().count() & 0x7fffffff);
  ev.xclient.data.l[0] = static_cast<long>(ping);
  ev.xclient.data.l[1] = stamp;
  ev.xclient.data.l[2] = static_cast<long>(w);
  XSendEvent(dpy, w, False, NoEventMask, &ev);
  XFlush(dpy);
  bool gone = false;
  const bool answered = RunUntil(dpy, After(seconds), [&](const XEvent& e) {
    gone = e.type == DestroyNotify && e.xdestroywindow.window == w;
    return gone || (e.type == ClientMessage && e.xclient.message_type == protocols &&
                    static_cast<Atom>(e.xclient.data.l[0]) == ping && e.xclient.data.l[1] == stamp);
  });
  return gone ? kGone : answered ? 0 : 1;
}

int Settle(Display* dpy, double seconds, long quietMs, Window w) {
  int damageEvent = 0, damageError = 0;
  if (!XDamageQueryExtension(dpy, &damageEvent, &damageError)) return 3;
  // Watched before the pings go out, so that no frame drawn after the key
  // is missed.
  const Damage damage = XDamageCreate(dpy, w, XDamageReportRawRectangles);
  XSync(dpy, False);
  const auto deadline = After(seconds);
  // The toolkit answers a ping as it reads it, and handles a key read in the
  // same batch just after: a second ping is read only once the program has
  // begun on every key sent before the first.
  int status = Ping(dpy, seconds, w);
  if (status == 0) status = Ping(dpy, seconds, w);
  // A place drawn again and again (an arrow's steps, a blinking frame) is
  // a running animation, not a key's: a button's press and release draw
  // their place four times.
  constexpr int kStepsOfAKey = 5;
  std::map<std::array<int, 4>, int> drawn;
  auto last = Clock::now();
  const auto seen = [&](const XEvent& e) {
    if (e.type != damageEvent + XDamageNotify) return false;
    const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(e);
    if (++drawn[{d.area.x, d.area.y, d.area.width, d.area.height}] <= kStepsOfAKey) last = Clock::now();
    return false;
  };
  const auto quiet = std::chrono::milliseconds(quietMs);
  while (status == 0) {
    if (last + quiet >= deadline) {
      status = 1;
    } else if (!RunUntil(dpy, last + quiet, seen) && Clock::now() - last >= quiet) {
      break;
    }
  }
  XDamageDestroy(dpy, damage);
  return status;
}

int WindowManagerServed(Display* dpy, double seconds) {
  const Window root = DefaultRootWindow(dpy);
  const Atom request = XInternAtom(dpy, "_NET_REQUEST_FRAME_EXTENTS", False);
  const Atom extents = XInternAtom(dpy, "_NET_FRAME_EXTENTS", False);
  const Window probe = XCreateSimpleWindow(dpy, root, 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(dpy, probe, PropertyChangeMask);
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = probe;
  ev.xclient.message_type = request;
  ev.xclient.format = 32;
  XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
  XFlush(dpy);
  const bool answered = RunUntil(dpy, After(seconds), [&](const XEvent& e) {
    return e.type == PropertyNotify && e.xproperty.window == probe && e.xproperty.atom == extents;
  });
  XDestroyWindow(dpy, probe);
  return answered ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  const bool known = (argc == 4 && (what == "count" || what == "ping")) || (argc == 5 && what == "settle") ||
                     (argc == 3 && what == "wm");
  if (!known) {
    std::fputs(
        "usage: x_activity count|ping SECONDS WINDOW, x_activity settle SECONDS QUIET_MS WINDOW, "
        "x_activity wm SECONDS\n",
        stderr);
    return 2;
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) {
    std::puts("no display");
    return 2;
  }
  XSetErrorHandler(IgnoreErrors);
  const double seconds = std::atof(argv[2]);
  const auto window = [&](int i) { return static_cast<Window>(std::strtoul(argv[i], nullptr, 0)); };
  int status = 0;
  if (what == "count") status = Count(dpy, seconds, window(3));
  if (what == "ping") status = Ping(dpy, seconds, window(3));
  if (what == "settle") status = Settle(dpy, seconds, std::atol(argv[3]), window(4));
  if (what == "wm") status = WindowManagerServed(dpy, seconds);
  XCloseDisplay(dpy);
  return status;
}
