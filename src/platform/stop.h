#pragma once
// A stop asked for by the system (a termination signal). The request is
// set from a signal handler, so it is a lock-free flag; the program's
// blocking waits (sound signals, pauses) look at it and end early, so that
// the event loop gets to act on the request at once.
#include <chrono>

namespace platform {

void RequestStop();  // async-signal-safe
bool StopRequested();
// Sleeps until end, or returns as soon as a stop is requested.
void SleepUnlessStopped(std::chrono::steady_clock::time_point end);

}  // namespace platform
