#pragma once
// Qt key events to the Windows virtual-key codes the screens act on.
#include <QKeyEvent>
#include <cstdint>

namespace vkey {
// The code of a key that has no code of its own: the screens treat it as
// "any key" (its key-up counts, its key-down runs their final step).
constexpr uint16_t kNoMapping = 255;
}  // namespace vkey

// Never 0: a key Qt names that has no code of its own takes the code of
// the key at the same place on a US keyboard (scanCode: the X key code,
// which numbers the main block alike on every X server); failing that
// vkey::kNoMapping.
uint16_t VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers, quint32 scanCode = 0);
inline uint16_t VirtualKeyOf(const QKeyEvent* e) {
  return VirtualKeyFromQt(e->key(), e->modifiers(), e->nativeScanCode());
}
