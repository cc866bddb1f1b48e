#pragma once
// Qt key events to the Windows virtual-key codes the screens act on.
#include <QKeyEvent>
#include <cstdint>

// 0 for keys the screens have no code for.
uint16_t VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers);
inline uint16_t VirtualKeyOf(const QKeyEvent* e) { return VirtualKeyFromQt(e->key(), e->modifiers()); }
