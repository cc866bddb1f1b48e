// Looks at the X server from outside the program, the way another program
// of the learner's session would:
//   kiosk_probe grab    tries to grab the keyboard on the root window; prints
//                       "grabbed" and ends with 0 when another client holds it,
//                       "free" and 1 when this probe could take it (it lets go
//                       at once), something else and 2 otherwise;
//   kiosk_probe pointer the same for the pointer: "grabbed" when another
//                       client holds it, so that no window manager's mouse
//                       binding can fire;
//   kiosk_probe cursor  prints "hidden" and ends with 0 when the pointer's
//                       current image is fully transparent, "shown" and 1 when
//                       it is not.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>
#include <cstring>

namespace {

// What a grab on the root window found; one that succeeded is let go at once.
int ReportGrab(Display* dpy, int result, int (*release)(Display*, Time)) {
  switch (result) {
    case AlreadyGrabbed: std::puts("grabbed"); return 0;
    case GrabSuccess:
      release(dpy, CurrentTime);
      XSync(dpy, False);
      std::puts("free");
      return 1;
    case GrabFrozen: std::puts("frozen"); return 2;
    default: std::printf("grab status %d\n", result); return 2;
  }
}

int ProbeGrab(Display* dpy) {
  return ReportGrab(dpy, XGrabKeyboard(dpy, DefaultRootWindow(dpy), False, GrabModeAsync, GrabModeAsync, CurrentTime),
                    XUngrabKeyboard);
}

int ProbePointer(Display* dpy) {
  return ReportGrab(dpy,
                    XGrabPointer(dpy, DefaultRootWindow(dpy), False, ButtonPressMask, GrabModeAsync, GrabModeAsync,
                                 None, None, CurrentTime),
                    XUngrabPointer);
}

int ProbeCursor(Display* dpy) {
  int event = 0, error = 0;
  if (!XFixesQueryExtension(dpy, &event, &error)) {
    std::puts("no XFIXES");
    return 2;
  }
  XFixesCursorImage* image = XFixesGetCursorImage(dpy);
  if (image == nullptr) {
    std::puts("no cursor image");
    return 2;
  }
  bool visible = false;
  for (unsigned long i = 0; i < static_cast<unsigned long>(image->width) * image->height; ++i)
    if ((image->pixels[i] >> 24) & 0xff) visible = true;
  XFree(image);
  std::puts(visible ? "shown" : "hidden");
  return visible ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool known = argc == 2 && (std::strcmp(argv[1], "grab") == 0 || std::strcmp(argv[1], "pointer") == 0 ||
                                   std::strcmp(argv[1], "cursor") == 0);
  if (!known) {
    std::fputs("usage: kiosk_probe grab|pointer|cursor\n", stderr);
    return 2;
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) {
    std::puts("no display");
    return 2;
  }
  const int status = std::strcmp(argv[1], "grab") == 0      ? ProbeGrab(dpy)
                     : std::strcmp(argv[1], "pointer") == 0 ? ProbePointer(dpy)
                                                            : ProbeCursor(dpy);
  XCloseDisplay(dpy);
  return status;
}
