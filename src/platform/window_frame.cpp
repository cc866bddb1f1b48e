// The dialogs' dealings with the window manager. X11 requests go through a
// connection of our own, synchronised before the window is mapped, so the
// window manager sees them when it takes the window on. Qt headers first:
// Xlib's macros (None, Bool, Status) would break them.
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include "platform/linux_services.h"
#include "platform/window_frame.h"
#include "platform/x11_props.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <chrono>
#include <initializer_list>
#include <vector>

namespace platform {
namespace {

bool OnX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

int IgnoreXErrors(::Display*, XErrorEvent*) { return 0; }

// A connection of our own for the span of one request; X errors (a window
// gone meanwhile) are ignored rather than ending the program.
class XSession {
 public:
  XSession() : dpy_(OnX11() ? XOpenDisplay(X11DisplayName()) : nullptr) {
    if (dpy_) old_ = XSetErrorHandler(IgnoreXErrors);
  }
  ~XSession() {
    if (!dpy_) return;
    XSync(dpy_, False);
    XSetErrorHandler(old_);
    XCloseDisplay(dpy_);
  }
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  ::Display* dpy() const { return dpy_; }
  Atom atom(const char* name) const { return XInternAtom(dpy_, name, False); }

 private:
  ::Display* dpy_;
  int (*old_)(::Display*, XErrorEvent*) = nullptr;
};

// _NET_FRAME_EXTENTS as it stands: left, right, top, bottom.
bool ReadFrameExtents(const XSession& x, Window w, QMargins* out) {
  const std::vector<unsigned long> v = ReadLongList(x.dpy(), w, x.atom("_NET_FRAME_EXTENTS"), XA_CARDINAL, 4);
  if (v.size() != 4) return false;
  *out = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
  return true;
}

// Brings its window back whenever it becomes minimised. The restore waits
// for the event loop: Qt finishes its own handling of the state first.
class MinimiseGuard : public QObject {
 public:
  explicit MinimiseGuard(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::WindowStateChange && window_->isMinimized()) {
      QTimer::singleShot(0, this, [this] {
        if (!window_ || !window_->isMinimized()) return;
        window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
        window_->show();
        window_->raise();
        window_->activateWindow();
      });
    }
    return false;
  }

 private:
  QPointer<QWidget> window_;
};

// Replaces the X11 window types of window, in order of preference. Qt
// writes them when it creates the window, not when it maps it, so ours
// stay once the window exists. Qt itself keeps treating the window by its
// flags.
void SetWindowTypes(QWidget* window, std::initializer_list<const char*> types) {
  XSession x;
  if (!x.dpy()) return;
  const Window w = static_cast<Window>(window->winId());
  std::vector<unsigned long> atoms;
  for (const char* t : types) atoms.push_back(x.atom(t));
  XChangeProperty(x.dpy(), w, x.atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
}

}  // namespace

void MarkAsFixedDialog(QWidget* window) {
  window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint | (window->windowFlags() & Qt::WindowStaysOnTopHint));
  SetWindowTypes(window, {"_NET_WM_WINDOW_TYPE_TOOLBAR", "_NET_WM_WINDOW_TYPE_DIALOG"});
}

void MarkAsBareDialog(QWidget* window) {
  window->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | (window->windowFlags() & Qt::WindowStaysOnTopHint));
  SetWindowTypes(window, {"_NET_WM_WINDOW_TYPE_SPLASH"});
}

QMargins ExpectedFrameMargins(QWidget* window, int timeoutMs) {
  XSession x;
  if (!x.dpy() || !WindowManagerSupports(x.dpy(), x.atom("_NET_REQUEST_FRAME_EXTENTS"))) return {};
  const Window w = static_cast<Window>(window->winId());
  const Atom extents = x.atom("_NET_FRAME_EXTENTS");
  // The window manager answers by setting the property on the window.
  XSelectInput(x.dpy(), w, PropertyChangeMask);
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = w;
  request.xclient.message_type = x.atom("_NET_REQUEST_FRAME_EXTENTS");
  request.xclient.format = 32;
  XSendEvent(x.dpy(), DefaultRootWindow(x.dpy()), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
  XFlush(x.dpy());

  QMargins margins;
  bool answered = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!answered) {
    while (!answered && XPending(x.dpy()) > 0) {
      XEvent e;
      XNextEvent(x.dpy(), &e);
      if (e.type == PropertyNotify && e.xproperty.window == w && e.xproperty.atom == extents &&
          e.xproperty.state == PropertyNewValue)
        answered = ReadFrameExtents(x, w, &margins);
    }
    if (answered) break;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd fd{ConnectionNumber(x.dpy()), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left.count()));
  }
  XSelectInput(x.dpy(), w, NoEventMask);
  return answered ? margins : QMargins();
}

void CentreFrameOn(QWidget* window, const QRect& area) {
  const QMargins m = ExpectedFrameMargins(window);
  const int frameWidth = window->width() + m.left() + m.right();
  const int frameHeight = window->height() + m.top() + m.bottom();
  const int frameLeft = area.left() + area.width() / 2 - frameWidth / 2;
  const int frameTop = area.top() + area.height() / 2 - frameHeight / 2;
  // setGeometry places the client area, whatever Qt knows of the frame by
  // now; the window manager puts its frame around it.
  window->setGeometry(frameLeft + m.left(), frameTop + m.top(), window->width(), window->height());
}

void KeepFromMinimising(QWidget* window) {
  static const char* const kGuarded = "brimvale_keepFromMinimising";
  if (window->property(kGuarded).toBool()) return;
  window->setProperty(kGuarded, true);
  new MinimiseGuard(window);
}

}  // namespace platform
