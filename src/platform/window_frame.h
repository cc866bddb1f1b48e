#pragma once
// What the two programs' dialogs ask of the window manager: which
// decorations and actions they have, where their whole frame stands, and
// that they stay on screen. Off X11 (tests on the offscreen platform) the
// window-manager parts do nothing.
#include <QMargins>

class QRect;
class QWidget;

namespace platform {

// For a fixed-size dialog with a close button only, before its first show.
// Qt's window flags say so through the Motif hints, which most window
// managers follow; openbox takes minimising away only from a few window
// types, so the X11 window type names a toolbar first, then a dialog (a
// window manager takes the first type it knows).
void MarkAsFixedDialog(QWidget* window);

// For a dialog that draws its own border, before its first show: no
// frame, no buttons, no minimising or maximising from the window manager.
// Qt's flags ask for no frame; the X11 window type names a splash window,
// the type that window managers leave without all of these.
void MarkAsBareDialog(QWidget* window);

// The frame the window manager will put around window (a top-level that
// is not shown), asked of the window manager and awaited for at most
// timeoutMs. Zero without a window manager, or when it does not answer.
QMargins ExpectedFrameMargins(QWidget* window, int timeoutMs = 500);

// Places window (a top-level that is not shown) so that its whole frame,
// as the window manager will draw it, is centred on area: frame left =
// area's left + area's width div 2 - frame width div 2, and the same for
// the top.
void CentreFrameOn(QWidget* window, const QRect& area);

// Whatever minimises window (a window manager's button or key, a request
// of another program), it is shown again at once.
void KeepFromMinimising(QWidget* window);

}  // namespace platform
