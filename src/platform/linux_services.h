#pragma once
// The real platform services on Linux/X11.
#include <QByteArray>
#include <QString>
#include <memory>

#include "platform/services.h"

namespace platform {

// Running-copy marks over Xlib: they work before the QApplication exists,
// so the check for another copy costs no window-system set-up.
std::unique_ptr<InstanceMarks> MakeX11InstanceMarks();
// Needs a QApplication.
std::unique_ptr<Display> MakeQtDisplay();
std::unique_ptr<KeyLock> MakeQtKeyLock();
std::unique_ptr<ScreenSaver> MakeX11ScreenSaver();
std::unique_ptr<Clipboard> MakeQtClipboard();
std::unique_ptr<Processes> MakeLinuxProcesses();
std::unique_ptr<MessageBoxes> MakeQtMessageBoxes();

}  // namespace platform

namespace platform {
// Gives a native window the X11 class by which other copies recognise it.
void SetX11WindowClass(unsigned long window, const char* windowClass);
// On Qt's own X connection: a held key repeats as presses alone, with one
// release when it is let go (X otherwise sends a release before every
// repeated press, and Qt does not flag all of them as repeats).
void UseDetectableAutoRepeat();
// Asks the window manager, before the window is first mapped, to keep it
// on every desktop (sticky).
void PinX11Window(unsigned long window);
// Asks the window manager to show a window it has hidden (iconified, or
// hidden for show-desktop): as a pager would, so that no focus-stealing
// rule refuses it; without a window manager, maps it.
void ShowX11WindowAgain(unsigned long window);
// An atom on Qt's X connection; 0 off X11.
unsigned long X11Atom(const char* name);
// The parts of a pinned window's pin (PinPart) that it has lost, as its
// properties stand now; a state the window manager does not list as
// supported is never counted lost.
unsigned LostX11Pin(unsigned long window);
// Asks the window manager for those parts back, as a pager would.
void AskX11PinBack(unsigned long window, unsigned parts);
// An active pointer grab on Qt's connection for window, with the events of
// the program's other windows reported to them: a window manager's mouse
// bindings (Alt+drag, Alt+wheel, its root menu) never fire while it holds.
bool GrabX11Pointer(unsigned long window);
void UngrabX11Pointer();

// The X display the program uses: the one a -display argument names, or
// $DISPLAY when name is empty. Every X connection of the program opens it.
void SetX11DisplayName(const QByteArray& name);
const char* X11DisplayName();  // for XOpenDisplay: null means $DISPLAY
// Why that display cannot be opened; empty when it can.
QString X11DisplayProblem();

// Qt's D-Bus connection runs in a thread of its own, started at its first
// use, and waits for ever when that thread cannot start (a task limit);
// Qt's accessibility bridge on X11 uses it at the first window. Starts it
// now when a thread can be started, before other threads take what the
// limit allows, and says whether it could. Needs the application object.
bool SessionBusUsable();

// No X error ends the program: every Xlib connection of the process (the
// handler is process-wide) records its errors and goes on. Install before
// the first connection, and again once the application object exists.
void InstallX11ErrorHandler();
// X errors recorded so far.
int X11ErrorCount();
}  // namespace platform
