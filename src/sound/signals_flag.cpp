#include "sound/signals.h"

bool SignalPlaying = false;
