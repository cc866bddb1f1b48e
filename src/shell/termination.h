#pragma once
// SIGTERM and SIGINT end the program through its own close-down, whatever
// it is doing at the time. The signal handler only notes the request; the
// event loop (the main one or any nested one) acts on it.
#include <functional>

class QObject;

// Catches the signals from here on; the first thing the program does.
void CatchTerminationSignals();
// While on (from the start until the application object is set up), a
// signal ends the program at once with status 0: nothing is on screen or
// held yet, and a wait for an X server or a lock must not hold the stop up.
// The end goes to the system log.
void EndAtOnceOnSignal(bool on);
// A signal has come.
bool TerminationRequested();
// Once the application object exists: onSignal runs in the event loop for
// a signal that has come already and for each that comes later, as long as
// context lives.
void OnTerminationSignal(QObject* context, std::function<void()> onSignal);

// Ends the modal loops that are open: pop-up menus, dialogs, message
// boxes. Their exec() calls return as soon as control gets back to them.
void EndModalLoops();
