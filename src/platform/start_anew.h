#pragma once
// Starting the program anew in its own process. The toolkit's scale is
// fixed once the application object exists; a monitor that calls for
// another scale takes a fresh start. The process stays (the same pid, so
// whatever watches it, such as the session script and its watchdog, goes
// on watching); only its program is loaded again.
//
// Between the end of the old window and the show of the new one a black
// curtain over the whole screen keeps the desktop (and the pointer) out of
// sight: a window on an X connection of its own, which the new program
// inherits and closes once its own window shows. The server takes the
// curtain down by itself when that program ends without doing so.

namespace platform {

// Puts up the curtain over the whole X screen: black, without a pointer,
// above every window. False when there is no X display to put it on.
bool RaiseCurtain();

// Replaces the running program with path, given argv. Only the standard
// streams and the curtain's connection pass to the new program (every
// other descriptor closes), and it learns from its environment that it
// was started anew (TakeOverFromPreviousRun). Returns only when that
// fails (errno says why), the curtain then taken down.
bool StartAnew(const char* path, char* const argv[]);

// First thing in a program: whether it was started anew by StartAnew. It
// then holds the curtain until DropCurtain. The mark is taken out of the
// environment, so that programs started from here never see it.
bool TakeOverFromPreviousRun();

// The program's own window shows (or a message must be seen): the curtain
// goes. Does nothing when there is none.
void DropCurtain();

}  // namespace platform
