/*
 * Storage for the two flags signals.h declares; both start false.
 */
#include "sound/signals.h"

bool SignalPlaying = false;
bool PortLibraryLoaded = false;
