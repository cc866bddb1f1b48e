// Xlib parts of the platform layer: the running-copy marks, the screen saver
// hold, what the kiosk asks of the X server and the window manager, and the
// process's X error handler. Qt headers first: Xlib's macros (None, Bool,
// Status) would break them.
#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QString>

#include "platform/linux_services.h"
#include "platform/pin_requests.h"
#include "platform/x11_props.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/scrnsaver.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/system_log.h"

namespace platform {
namespace {

std::atomic<int> g_xErrors{0};
// The display every X connection of the program opens; empty: $DISPLAY.
std::string g_displayName;

// A thread can be started (a task limit may forbid it). The D-Bus
// connection of Qt lives in a thread of its own, and without one its first
// use waits forever.
bool ThreadsAvailable() {
  try {
    std::thread probe([] {});
    probe.join();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

// Xlib's own handler ends the process at the first error (a window that
// vanished while we looked at it, a window id that is not an X window).
int RecordXError(::Display*, XErrorEvent*) {
  ++g_xErrors;
  return 0;
}

// Reads a window's title: _NET_WM_NAME (UTF-8) first, then WM_NAME.
QString WindowTitle(::Display* dpy, Window w) {
  Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
  Atom netName = XInternAtom(dpy, "_NET_WM_NAME", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  QString title;
  if (XGetWindowProperty(dpy, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
      data != nullptr && type == utf8 && format == 8) {
    title = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(count));
  }
  if (data) XFree(data);
  if (!title.isEmpty()) return title;
  XTextProperty prop;
  if (XGetWMName(dpy, w, &prop) != 0 && prop.value != nullptr) {
    title = QString::fromLocal8Bit(reinterpret_cast<const char*>(prop.value), static_cast<int>(prop.nitems));
    XFree(prop.value);
  }
  return title;
}

bool WindowClassIs(::Display* dpy, Window w, const QString& windowClass) {
  XClassHint hint{nullptr, nullptr};
  if (XGetClassHint(dpy, w, &hint) == 0) return false;
  const bool match = (hint.res_class && windowClass == QString::fromLatin1(hint.res_class)) ||
                     (hint.res_name && windowClass == QString::fromLatin1(hint.res_name));
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return match;
}

// Top-level candidates: the root's children (unmapped windows such as a
// marker stay there) and the window manager's client list (mapped windows
// are reparented into frames).
std::vector<Window> TopLevelWindows(::Display* dpy) {
  std::vector<Window> result;
  Window root = DefaultRootWindow(dpy);
  Window rootRet = 0, parent = 0;
  Window* children = nullptr;
  unsigned int n = 0;
  if (XQueryTree(dpy, root, &rootRet, &parent, &children, &n) != 0 && children != nullptr) {
    result.assign(children, children + n);
    XFree(children);
  }
  for (unsigned long w : ReadLongList(dpy, root, XInternAtom(dpy, "_NET_CLIENT_LIST", False), XA_WINDOW, 65536))
    result.push_back(static_cast<Window>(w));
  return result;
}

class X11InstanceMarks : public InstanceMarks {
 public:
  X11InstanceMarks() : dpy_(XOpenDisplay(X11DisplayName())) {}
  ~X11InstanceMarks() override {
    DestroyMarker();
    if (dpy_) XCloseDisplay(dpy_);
  }

  bool FindTopLevelWindow(const QString& windowClass, const QString& title) override {
    if (!dpy_) return false;
    // Windows may vanish while we look at them: the errors are recorded
    // and ignored.
    bool found = false;
    for (Window w : TopLevelWindows(dpy_)) {
      if (w == marker_) continue;
      if (WindowTitle(dpy_, w).compare(title, Qt::CaseInsensitive) != 0) continue;
      if (windowClass.isEmpty() || WindowClassIs(dpy_, w, windowClass)) {
        found = true;
        break;
      }
    }
    XSync(dpy_, False);
    return found;
  }

  bool ClaimSingleCopy() override {
    if (!dpy_ || claim_) return true;
    // The claim is a selection owned by a window of ours. Looking for an
    // owner and taking the selection happen under a server grab, so no
    // other copy can come between the two; the server gives the selection
    // up when our connection closes, also when the process dies.
    const Atom selection = XInternAtom(dpy_, "_BRIMVALE_RUNNING_COPY", False);
    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;
    const Window owner = XCreateWindow(dpy_, DefaultRootWindow(dpy_), -1, -1, 1, 1, 0, CopyFromParent, InputOnly,
                                       CopyFromParent, CWOverrideRedirect, &attrs);
    XGrabServer(dpy_);
    const bool free = XGetSelectionOwner(dpy_, selection) == None;
    if (free) XSetSelectionOwner(dpy_, selection, owner, CurrentTime);
    XUngrabServer(dpy_);
    const bool ours = free && XGetSelectionOwner(dpy_, selection) == owner;
    if (ours) {
      claim_ = owner;
    } else {
      XDestroyWindow(dpy_, owner);
      XSync(dpy_, False);
    }
    return ours;
  }

  bool CreateMarker(const QString& title) override {
    if (!dpy_ || marker_) return marker_ != 0;
    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;  // borderless: no frame from the window manager
    marker_ = XCreateWindow(dpy_, DefaultRootWindow(dpy_), -1, -1, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                            CWOverrideRedirect, &attrs);
    const QByteArray name = title.toUtf8();
    XStoreName(dpy_, marker_, name.constData());
    XChangeProperty(dpy_, marker_, XInternAtom(dpy_, "_NET_WM_NAME", False), XInternAtom(dpy_, "UTF8_STRING", False), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(name.constData()), name.size());
    XUnmapWindow(dpy_, marker_);
    XFlush(dpy_);
    return true;
  }

  void DestroyMarker() override {
    if (!dpy_ || !marker_) return;
    XDestroyWindow(dpy_, marker_);
    XSync(dpy_, False);
    marker_ = 0;
  }

 private:
  ::Display* dpy_;
  Window marker_ = 0;
  Window claim_ = 0;  // owner of the running-copy selection, for the whole run
};

// XScreenSaverSuspend stops the X server's own saver and DPMS blanking;
// desktops with a saver daemon of their own listen on the session bus.
// The bus is asked without waiting for its answer: a saver service that
// never answers holds up neither the start nor a stop.
class X11ScreenSaver : public ScreenSaver {
 public:
  ~X11ScreenSaver() override { Restore(); }

  void Hold() override {
    if (held_) return;
    held_ = true;
    dpy_ = XOpenDisplay(X11DisplayName());
    if (dpy_) {
      int event = 0, error = 0;
      if (XScreenSaverQueryExtension(dpy_, &event, &error)) XScreenSaverSuspend(dpy_, True);
      XFlush(dpy_);
    }
    if (!SessionBusUsable()) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage inhibit = SaverCall(QStringLiteral("Inhibit"));
    inhibit << QStringLiteral("Brimvale") << QStringLiteral("exam in progress");
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(inhibit, kCallTimeoutMs), &context_);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context_, [this](QDBusPendingCallWatcher* w) {
      w->deleteLater();
      const QDBusPendingReply<uint> reply = *w;
      if (!reply.isValid()) return;
      cookie_ = reply.value();
      inhibited_ = true;
      if (!held_) UnInhibit();  // given back before the answer came
    });
  }

  void Restore() override {
    if (!held_) return;
    held_ = false;
    if (dpy_) {
      int event = 0, error = 0;
      if (XScreenSaverQueryExtension(dpy_, &event, &error)) XScreenSaverSuspend(dpy_, False);
      XCloseDisplay(dpy_);  // closing ends the suspension too
      dpy_ = nullptr;
    }
    UnInhibit();
  }

 private:
  static constexpr int kCallTimeoutMs = 1000;

  static QDBusMessage SaverCall(const QString& method) {
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                          QStringLiteral("/org/freedesktop/ScreenSaver"),
                                          QStringLiteral("org.freedesktop.ScreenSaver"), method);
  }
  void UnInhibit() {
    if (!inhibited_) return;
    inhibited_ = false;
    QDBusMessage call = SaverCall(QStringLiteral("UnInhibit"));
    call << cookie_;
    call.setAutoStartService(false);
    QDBusConnection::sessionBus().send(call);  // no answer awaited
  }

  bool held_ = false;
  ::Display* dpy_ = nullptr;
  bool inhibited_ = false;
  uint cookie_ = 0;
  QObject context_;  // the pending answer's watcher goes with the object
};

// Qt's own X connection: requests that concern Qt's windows or its event
// stream go there. None when Qt runs on another platform.
::Display* QtXDisplay() {
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 != nullptr ? x11->display() : nullptr;
}

// Xlib requests on Qt's connection, with X errors recorded away from
// Xlib's default handler, which would end the program.
class QuietRequests {
 public:
  explicit QuietRequests(::Display* dpy) : dpy_(dpy), old_(XSetErrorHandler(RecordXError)) {}
  ~QuietRequests() {
    XSync(dpy_, False);
    XSetErrorHandler(old_);
  }

 private:
  ::Display* dpy_;
  XErrorHandler old_;
};

}  // namespace

void UseDetectableAutoRepeat() {
  ::Display* dpy = QtXDisplay();
  if (dpy == nullptr) return;
  QuietRequests quiet(dpy);
  Bool supported = False;
  XkbSetDetectableAutoRepeat(dpy, True, &supported);
}

void PinX11Window(unsigned long window) {
  ::Display* dpy = QtXDisplay();
  if (dpy == nullptr || window == 0) return;
  QuietRequests quiet(dpy);
  const Window w = static_cast<Window>(window);
  const unsigned long allDesktops = 0xFFFFFFFFul;
  XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_DESKTOP", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&allDesktops), 1);
  // Qt merges its own states (above) into what it finds here at the map.
  const Atom netState = XInternAtom(dpy, "_NET_WM_STATE", False);
  const Atom sticky = XInternAtom(dpy, "_NET_WM_STATE_STICKY", False);
  std::vector<unsigned long> states = ReadLongList(dpy, w, netState, XA_ATOM, 1024);
  if (std::find(states.begin(), states.end(), sticky) == states.end()) states.push_back(sticky);
  XChangeProperty(dpy, w, netState, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(states.data()),
                  static_cast<int>(states.size()));
}

void ShowX11WindowAgain(unsigned long window) {
  ::Display* dpy = QtXDisplay();
  if (dpy == nullptr || window == 0) return;
  QuietRequests quiet(dpy);
  const Window w = static_cast<Window>(window);
  const Atom active = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False);
  if (!WindowManagerSupports(dpy, active)) {
    XMapRaised(dpy, w);
    return;
  }
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = active;
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = 2;  // source: a pager, the user's own request
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

namespace {
// An EWMH request about a managed window, sent to the root as a pager
// would (source 2), so that no focus-stealing rule refuses it.
void SendWindowRequest(::Display* dpy, Window w, Atom type, long a, long b, long c) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = type;
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = a;
  ev.xclient.data.l[1] = b;
  ev.xclient.data.l[2] = c;
  ev.xclient.data.l[3] = 2;
  XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}
}  // namespace

unsigned long X11Atom(const char* name) {
  ::Display* dpy = QtXDisplay();
  return dpy != nullptr ? XInternAtom(dpy, name, False) : 0;
}

unsigned LostX11Pin(unsigned long window) {
  ::Display* dpy = QtXDisplay();
  if (dpy == nullptr || window == 0) return 0;
  QuietRequests quiet(dpy);
  const Window w = static_cast<Window>(window);
  const std::vector<unsigned long> supported =
      ReadLongList(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, "_NET_SUPPORTED", False), XA_ATOM, 4096);
  const auto listed = [&](const std::vector<unsigned long>& list, Atom atom) {
    return std::find(list.begin(), list.end(), atom) != list.end();
  };
  unsigned lost = 0;
  // A window manager's "send to desktop" moved it off the others: once on
  // one desktop, a switch away unmaps it and no request shows it again.
  const Atom desktop = XInternAtom(dpy, "_NET_WM_DESKTOP", False);
  const std::vector<unsigned long> onDesktop = ReadLongList(dpy, w, desktop, XA_CARDINAL, 1);
  if (listed(supported, desktop) && !onDesktop.empty() && (onDesktop.front() & 0xFFFFFFFFul) != 0xFFFFFFFFul)
    lost |= kPinAllDesktops;
  // A state the window manager does not list is one it will not keep: it
  // answers a request for it by writing the states without it.
  const std::vector<unsigned long> states =
      ReadLongList(dpy, w, XInternAtom(dpy, "_NET_WM_STATE", False), XA_ATOM, 1024);
  const Atom sticky = XInternAtom(dpy, "_NET_WM_STATE_STICKY", False);
  const Atom above = XInternAtom(dpy, "_NET_WM_STATE_ABOVE", False);
  const Atom below = XInternAtom(dpy, "_NET_WM_STATE_BELOW", False);
  if (listed(supported, sticky) && !listed(states, sticky)) lost |= kPinSticky;
  if (listed(supported, above) && !listed(states, above)) lost |= kPinAbove;
  if (listed(states, below)) lost |= kPinNotBelow;
  return lost;
}

void AskX11PinBack(unsigned long window, unsigned parts) {
  ::Display* dpy = QtXDisplay();
  if (dpy == nullptr || window == 0 || parts == 0) return;
  QuietRequests quiet(dpy);
  const Window w = static_cast<Window>(window);
  if (parts & kPinAllDesktops) SendWindowRequest(dpy, w, XInternAtom(dpy, "_NET_WM_DESKTOP", False), 0xFFFFFFFFl, 0, 0);
  const Atom netState = XInternAtom(dpy, "_NET_WM_STATE", False);
  const auto ask = [&](long action, const char* state) {
    SendWindowRequest(dpy, w, netState, action, static_cast<long>(XInternAtom(dpy, state, False)), 0);
  };
  if (parts & kPinSticky) ask(1 /* add */, "_NET_WM_STATE_STICKY");
  if (parts & kPinAbove) ask(1 /* add */, "_NET_WM_STATE_ABOVE");
  if (parts & kPinNotBelow) ask(0 /* remove */, "_NET_WM_STATE_BELOW");
}

bool GrabX11Pointer(unsigned long window) {
  ::Display* dpy = QtXDisplay();
  if (dpy == nullptr || window == 0) return false;
  QuietRequests quiet(dpy);
  // The program's own windows (its dialogs and menus) still get their
  // pointer events as usual; the window manager's bindings get none.
  const unsigned int mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;
  return XGrabPointer(dpy, static_cast<Window>(window), True, mask, GrabModeAsync, GrabModeAsync, None, None,
                      CurrentTime) == GrabSuccess;
}

void UngrabX11Pointer() {
  ::Display* dpy = QtXDisplay();
  if (dpy == nullptr) return;
  QuietRequests quiet(dpy);
  XUngrabPointer(dpy, CurrentTime);
}

std::unique_ptr<InstanceMarks> MakeX11InstanceMarks() { return std::make_unique<X11InstanceMarks>(); }
std::unique_ptr<ScreenSaver> MakeX11ScreenSaver() { return std::make_unique<X11ScreenSaver>(); }

void InstallX11ErrorHandler() { XSetErrorHandler(RecordXError); }

bool SessionBusUsable() {
  // Once, and only where its thread can start: Qt's D-Bus connection
  // waits for ever on a thread that never started.
  static const bool usable = [] {
    if (!ThreadsAvailable()) return false;
    QDBusConnection::sessionBus();
    return true;
  }();
  return usable;
}

void SetX11DisplayName(const QByteArray& name) { g_displayName = name.toStdString(); }
const char* X11DisplayName() { return g_displayName.empty() ? nullptr : g_displayName.c_str(); }

QString X11DisplayProblem() {
  const char* name = X11DisplayName();
  if (name == nullptr && qEnvironmentVariableIsEmpty("DISPLAY"))
    return QStringLiteral("no X display: DISPLAY is not set");
  ::Display* dpy = XOpenDisplay(name);
  if (dpy != nullptr) {
    XCloseDisplay(dpy);
    return {};
  }
  return QStringLiteral("cannot open the X display \"%1\"").arg(QString::fromLocal8Bit(XDisplayName(name)));
}
int X11ErrorCount() { return g_xErrors.load(); }

// Gives a Qt window the X11 class by which other copies recognise it.
void SetX11WindowClass(unsigned long window, const char* windowClass) {
  ::Display* dpy = XOpenDisplay(X11DisplayName());
  if (!dpy) return;
  XClassHint hint;
  hint.res_name = const_cast<char*>(windowClass);
  hint.res_class = const_cast<char*>(windowClass);
  XSetClassHint(dpy, static_cast<Window>(window), &hint);
  XSync(dpy, False);
  XCloseDisplay(dpy);
}

}  // namespace platform
