#pragma once
// The image button: an image control that reports the pointer entering and
// leaving it, but only while it is enabled. Mouse down, up and click are the
// image control's own signals.
#include <functional>

#include "controls/image.h"

class TPNGCells;

class TImageMouse : public TImage {
  Q_OBJECT
 public:
  explicit TImageMouse(QWidget* parent = nullptr);

 protected:
  bool ReportsEnterLeave() const override { return isEnabled(); }
};

// How a strip button answers the mouse. The tag is the button's "held"
// mark: 1 from a press (or, with EnterArms, from the pointer coming over
// it) until the pointer leaves.
struct StripButtonRules {
  int RestCell = 1;      // shown when the pointer leaves
  int HoverCell = 2;     // shown when the pointer comes over it
  int PressedCell = 3;   // shown on a left press
  int ReleasedCell = 2;  // shown on a left release while held; 0 keeps the cell
  // Coming over the button marks it held, so a release over it acts. When
  // clear, the hover cell shows only while the button is not held.
  bool EnterArms = true;
  // A left release acts even when the press was dragged off the button.
  bool ActsAfterDragOff = false;
  // While it says false, the button ignores the pointer coming over it,
  // presses and releases (leaving still resets it). Empty: always ready.
  std::function<bool()> Ready = nullptr;
};

// Wires button to show the cells of strip() (asked at every change, so a
// button may switch strips) and to run action on a left release, by rules.
// The connections live as long as context.
void WireStripButton(QObject* context, TImageMouse* button, const std::function<const TPNGCells*()>& strip,
                     const StripButtonRules& rules, const std::function<void()>& action);
