#pragma once
// When to ask a window manager to give a pinned window's states back. Each
// change of the window's states is read whole; a part found missing is
// asked for once, and the window manager's next writing of the states is
// its answer. A part still missing after two answers in a row is refused:
// asking again would only start the same exchange once more (some window
// managers rewrite the states in answer to every request, which made the
// asking endless), so it is given up and the program's grabs stand alone.
namespace platform {

enum PinPart : unsigned {
  kPinAllDesktops = 1u << 0,  // _NET_WM_DESKTOP is 0xFFFFFFFF
  kPinSticky = 1u << 1,       // _NET_WM_STATE_STICKY
  kPinAbove = 1u << 2,        // _NET_WM_STATE_ABOVE
  kPinNotBelow = 1u << 3,     // no _NET_WM_STATE_BELOW
};
constexpr unsigned kPinAllParts = kPinAllDesktops | kPinSticky | kPinAbove | kPinNotBelow;

class PinRequests {
 public:
  struct Step {
    unsigned ask = 0;      // the parts to ask back now
    unsigned refused = 0;  // the parts given up on just now (each only once)
  };
  // The window's states were written and `lost` parts are missing.
  Step OnStates(unsigned lost);
  unsigned GivenUp() const { return givenUp_; }

 private:
  unsigned asked_ = 0;    // asked, and no answer has brought them back
  unsigned refused_ = 0;  // one answer came without them
  unsigned givenUp_ = 0;
};

// The name a part has in the window manager's states, for the log.
const char* PinPartName(unsigned part);

}  // namespace platform
