#pragma once
// The image button: an image control that reports the pointer entering and
// leaving it, but only while it is enabled. Mouse down, up and click are the
// image control's own signals.
#include "controls/image.h"

class TImageMouse : public TImage {
  Q_OBJECT
 public:
  explicit TImageMouse(QWidget* parent = nullptr);

 protected:
  bool ReportsEnterLeave() const override { return isEnabled(); }
};
