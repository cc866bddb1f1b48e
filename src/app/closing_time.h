#pragma once
// Closing time: the kiosk session sends SIGUSR1 when the seat's opening
// hours end. The signal never ends the program by itself (a ticket must
// not be cut); the main window decides when to end.
#include <functional>

class QObject;

// Catches the signal from here on; it is only noted.
void CatchClosingTime();
// onClosingTime runs in the event loop, once, for a signal that has come
// already or comes later, as long as context lives.
void OnClosingTime(QObject* context, std::function<void()> onClosingTime);
