/* grabprobe: does some client hold the keyboard of the display? It tries to
 * grab the keyboard itself and prints what the server answered:
 * "AlreadyGrabbed" (exit 0: another client holds it), "GrabSuccess" (exit 1:
 * nobody held it; the probe lets it go at once), or another answer (exit 2).
 * Exit 3 when the display cannot be opened. */
#include <X11/Xlib.h>
#include <stdio.h>

int main(void) {
  Display* d = XOpenDisplay(NULL);
  if (d == NULL) {
    fprintf(stderr, "grabprobe: cannot open display\n");
    return 3;
  }
  int r = XGrabKeyboard(d, DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync, CurrentTime);
  int rc;
  switch (r) {
    case AlreadyGrabbed: puts("AlreadyGrabbed"); rc = 0; break;
    case GrabSuccess: puts("GrabSuccess"); XUngrabKeyboard(d, CurrentTime); rc = 1; break;
    case GrabFrozen: puts("GrabFrozen"); rc = 2; break;
    case GrabNotViewable: puts("GrabNotViewable"); rc = 2; break;
    default: printf("GrabInvalidTime or %d\n", r); rc = 2; break;
  }
  XCloseDisplay(d);
  return rc;
}
