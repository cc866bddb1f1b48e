/*
 * Counts, for each bit of a pinned window's states, how many state writes in a row came without
 * it: OnStates asks back a missing part twice, then gives it up. PinPartName labels single parts
 * for the log.
 */
#include "platform/pin_requests.h"

namespace platform {

PinRequests::Step PinRequests::OnStates(unsigned lost) {
  Step step;
  for (unsigned part = 1; part & kPinAllParts; part <<= 1) {
    if (!(lost & part)) {
      asked_ &= ~part;
      refused_ &= ~part;
      continue;
    }
    // givenUp_ is never cleared here, so a part given up is neither asked for nor reported again,
    // even after it returns.
    if (givenUp_ & part) continue;
    // For a part missing three writes in a row: first ask, then mark refused_ and ask again, then
    // give up.
    if (asked_ & part) {
      if (refused_ & part) {
        givenUp_ |= part;
        step.refused |= part;
        continue;
      }
      refused_ |= part;
    }
    asked_ |= part;
    step.ask |= part;
  }
  return step;
}

const char* PinPartName(unsigned part) {
  switch (part) {
    case kPinAllDesktops: return "every desktop";
    case kPinSticky: return "_NET_WM_STATE_STICKY";
    case kPinAbove: return "_NET_WM_STATE_ABOVE";
    case kPinNotBelow: return "no _NET_WM_STATE_BELOW";
    default: return "?";
  }
}

}  // namespace platform
