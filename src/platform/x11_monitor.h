#pragma once
// The primary monitor's size in device pixels, read straight from the X
// server: it is needed before the application object exists, since it
// decides the scale that object is created with.
#include <optional>

#include "platform/services.h"

namespace platform {

// The monitor flagged primary (RandR), else the first one, else the whole
// X screen. Nothing when there is no X display to ask; X errors on the way
// are ignored.
std::optional<MonitorInfo> PrimaryMonitorFromX11();

}  // namespace platform
