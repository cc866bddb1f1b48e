#pragma once
// Window properties the platform layer reads from the X server and the
// window manager. Xlib types: include after any Qt header.
#include <X11/Xlib.h>

#include <vector>

namespace platform {

// The 32-bit items (atoms, windows, cardinals) of property on window w, at
// most max of them; empty when it is missing or of another format.
std::vector<unsigned long> ReadLongList(::Display* dpy, Window w, Atom property, Atom type, long max);

// Whether the running window manager lists wanted in _NET_SUPPORTED.
bool WindowManagerSupports(::Display* dpy, Atom wanted);

}  // namespace platform
