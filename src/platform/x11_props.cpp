/*
 * Reads lists of 32-bit items from X window properties. ReadLongList fetches one property in a
 * single request and copies its items; WindowManagerSupports uses it on the root window's
 * _NET_SUPPORTED list (up to 4096 atoms) and searches that list for one atom.
 */
#include "platform/x11_props.h"

#include <X11/Xatom.h>

#include <algorithm>

namespace platform {

std::vector<unsigned long> ReadLongList(::Display* dpy, Window w, Atom property, Atom type, long max) {
  std::vector<unsigned long> items;
  Atom actualType = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy, w, property, 0, max, False, type, &actualType, &format, &count, &after, &data) ==
          Success &&
      data != nullptr && format == 32) {
    // Xlib hands 32-bit items over as longs, whatever a long's size.
    const auto* longs = reinterpret_cast<const unsigned long*>(data);
    items.assign(longs, longs + count);
  }
  // Freed whenever Xlib returned data, including when the format was not 32 and nothing was
  // copied.
  if (data) XFree(data);
  return items;
}

bool WindowManagerSupports(::Display* dpy, Atom wanted) {
  const std::vector<unsigned long> atoms =
      ReadLongList(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, "_NET_SUPPORTED", False), XA_ATOM, 4096);
  return std::find(atoms.begin(), atoms.end(), wanted) != atoms.end();
}

}  // namespace platform
