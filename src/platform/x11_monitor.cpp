#include "platform/x11_monitor.h"
#include "platform/linux_services.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace platform {
namespace {
int IgnoreXErrors(::Display*, XErrorEvent*) { return 0; }
}  // namespace

std::optional<MonitorInfo> PrimaryMonitorFromX11() {
  ::Display* dpy = XOpenDisplay(X11DisplayName());
  if (dpy == nullptr) return std::nullopt;
  auto* old = XSetErrorHandler(IgnoreXErrors);
  const int screen = DefaultScreen(dpy);
  // Without RandR monitors, one monitor fills the X screen.
  MonitorInfo result{0, 0, DisplayWidth(dpy, screen), DisplayHeight(dpy, screen), true};
  int event = 0, error = 0, major = 0, minor = 0;
  if (XRRQueryExtension(dpy, &event, &error) && XRRQueryVersion(dpy, &major, &minor) &&
      (major > 1 || (major == 1 && minor >= 5))) {
    int n = 0;
    // Active monitors only, in the server's order, as the toolkit lists
    // them: the one flagged primary, else the first.
    XRRMonitorInfo* monitors = XRRGetMonitors(dpy, RootWindow(dpy, screen), True, &n);
    if (monitors != nullptr && n > 0) {
      const XRRMonitorInfo* pick = &monitors[0];
      for (int i = 0; i < n; ++i) {
        if (monitors[i].primary) {
          pick = &monitors[i];
          break;
        }
      }
      if (pick->width > 0 && pick->height > 0) result = {pick->x, pick->y, pick->width, pick->height, true};
    }
    if (monitors != nullptr) XRRFreeMonitors(monitors);
  }
  XSync(dpy, False);
  XSetErrorHandler(old);
  XCloseDisplay(dpy);
  return result;
}

}  // namespace platform
