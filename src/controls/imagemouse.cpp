/*
 * Builds the image button and wires strip buttons. WireStripButton turns the enter, leave, press
 * and release signals into cell changes. The tag serves as the held mark: a press sets it to 1,
 * and so does an enter when EnterArms is set, while a leave clears it.
 */
#include "controls/imagemouse.h"

#include "controls/stripcell.h"

TImageMouse::TImageMouse(QWidget* parent) : TImage(parent) {}

void WireStripButton(QObject* context, TImageMouse* button, const std::function<const TPNGCells*()>& strip,
                     const StripButtonRules& rules, const std::function<void()>& action) {
  // An empty Ready counts as always ready.
  auto ready = [rules] { return !rules.Ready || rules.Ready(); };
  QObject::connect(button, &TImage::MouseEnter, context, [button, strip, rules, ready](TImage*) {
    if (!ready()) return;
    if (rules.EnterArms) {
      ShowStripCell(button, strip(), rules.HoverCell);
      button->SetTag(1);
    } else if (button->Tag() == 0) {
      ShowStripCell(button, strip(), rules.HoverCell);
    }
  });
  QObject::connect(button, &TImage::MouseLeave, context, [button, strip, rules](TImage*) {
    ShowStripCell(button, strip(), rules.RestCell);
    button->SetTag(0);
  });
  QObject::connect(button, &TImage::MouseDown, context,
                   [button, strip, rules, ready](TImage*, Qt::MouseButton b, Qt::KeyboardModifiers, int, int) {
                     if (b != Qt::LeftButton || !ready()) return;
                     ShowStripCell(button, strip(), rules.PressedCell);
                     button->SetTag(1);
                   });
  QObject::connect(button, &TImage::MouseUp, context,
                   [button, strip, rules, ready, action](TImage*, Qt::MouseButton b, Qt::KeyboardModifiers, int, int) {
                     if (b != Qt::LeftButton || !ready()) return;
                     // A release after the pointer has left finds tag 0, because the leave cleared
                     // it. It then acts only with ActsAfterDragOff, and it leaves the cell as it
                     // is.
                     const bool held = button->Tag() == 1;
                     if (!held && !rules.ActsAfterDragOff) return;
                     if (held && rules.ReleasedCell != 0) ShowStripCell(button, strip(), rules.ReleasedCell);
                     action();
                   });
}
