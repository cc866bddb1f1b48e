#include "platform/start_anew.h"

#include "platform/linux_services.h"

#include <X11/Xlib.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace platform {
namespace {

// The variable that carries the curtain's descriptor to the new program
// ("-1": started anew without a curtain).
constexpr const char* kStartedAnew = "BRIMVALE_STARTED_ANEW";

// The old program's curtain: its connection and window.
::Display* g_curtain = nullptr;
// The new program's inherited curtain: the descriptor of that connection.
int g_inheritedCurtain = -1;

// Every descriptor but the standard streams and `keep` closes on exec:
// whatever the old program held (its X connections and their grabs and
// marks, the settings lock, sound devices) must not hold up the new one.
void CloseOnExecAllBut(int keep) {
  std::vector<int> fds;
  if (DIR* dir = opendir("/proc/self/fd")) {
    const int own = dirfd(dir);
    while (const dirent* e = readdir(dir)) {
      char* end = nullptr;
      const long fd = std::strtol(e->d_name, &end, 10);
      if (end != e->d_name && *end == '\0' && fd > 2 && fd != own) fds.push_back(static_cast<int>(fd));
    }
    closedir(dir);
  } else {
    const long max = sysconf(_SC_OPEN_MAX);
    for (int fd = 3; fd < (max > 0 && max < 65536 ? max : 65536); ++fd) fds.push_back(fd);
  }
  for (const int fd : fds) {
    const int flags = fcntl(fd, F_GETFD);
    if (flags < 0) continue;
    fcntl(fd, F_SETFD, fd == keep ? flags & ~FD_CLOEXEC : flags | FD_CLOEXEC);
  }
}

}  // namespace

bool RaiseCurtain() {
  if (g_curtain != nullptr) return true;
  ::Display* dpy = XOpenDisplay(X11DisplayName());
  if (dpy == nullptr) return false;
  const int screen = DefaultScreen(dpy);
  const Window root = RootWindow(dpy, screen);
  XSetWindowAttributes attrs{};
  // Above everything and unmanaged: no window manager frames, moves or
  // stacks it, and it takes no focus.
  attrs.override_redirect = True;
  attrs.background_pixel = BlackPixel(dpy, screen);
  // An empty cursor: the pointer stays hidden as it was.
  static const char empty[1] = {0};
  const Pixmap blank = XCreateBitmapFromData(dpy, root, empty, 1, 1);
  XColor black{};
  attrs.cursor = XCreatePixmapCursor(dpy, blank, blank, &black, &black, 0, 0);
  const Window w = XCreateWindow(dpy, root, 0, 0, static_cast<unsigned>(DisplayWidth(dpy, screen)),
                                 static_cast<unsigned>(DisplayHeight(dpy, screen)), 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWOverrideRedirect | CWBackPixel | CWCursor, &attrs);
  XFreePixmap(dpy, blank);
  XMapRaised(dpy, w);
  XSync(dpy, False);
  g_curtain = dpy;
  return true;
}

bool StartAnew(const char* path, char* const argv[]) {
  const int curtain = g_curtain != nullptr ? ConnectionNumber(g_curtain) : -1;
  if (g_curtain != nullptr) XFlush(g_curtain);
  setenv(kStartedAnew, std::to_string(curtain).c_str(), 1);
  CloseOnExecAllBut(curtain);
  execv(path, argv);
  const int error = errno;
  unsetenv(kStartedAnew);
  if (g_curtain != nullptr) {
    XCloseDisplay(g_curtain);
    g_curtain = nullptr;
  }
  errno = error;
  return false;
}

bool TakeOverFromPreviousRun() {
  const char* value = std::getenv(kStartedAnew);
  if (value == nullptr) return false;
  char* end = nullptr;
  const long fd = std::strtol(value, &end, 10);
  struct stat st {};
  // Only a connection passed on by StartAnew is taken: a socket past the
  // standard streams.
  if (end != value && *end == '\0' && fd > 2 && fd < 65536 && fstat(static_cast<int>(fd), &st) == 0 &&
      S_ISSOCK(st.st_mode)) {
    g_inheritedCurtain = static_cast<int>(fd);
    fcntl(g_inheritedCurtain, F_SETFD, FD_CLOEXEC);  // no further program inherits it
  }
  unsetenv(kStartedAnew);
  return true;
}

void DropCurtain() {
  if (g_inheritedCurtain < 0) return;
  // Closing the connection ends its window.
  close(g_inheritedCurtain);
  g_inheritedCurtain = -1;
}

}  // namespace platform
