#pragma once
// The real platform services on Linux/X11.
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

// No X error ends the program: every Xlib connection of the process (the
// handler is process-wide) records its errors and goes on. Install before
// the first connection, and again once the application object exists.
void InstallX11ErrorHandler();
// X errors recorded so far.
int X11ErrorCount();
}  // namespace platform
