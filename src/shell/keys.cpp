#include "shell/keys.h"

namespace {
// The main block of a keyboard by X key code (the PC scan code + 8), as the
// keys of a US layout name them. Windows gives a key of a Cyrillic layout
// the code of the US key at its place (the key marked C and С is C), and
// shifted digits the digit's code; so does this table.
uint16_t UsKeyAt(quint32 scanCode) {
  static constexpr char kRowDigits[] = "1234567890";
  static constexpr char kRowQ[] = "QWERTYUIOP";
  static constexpr char kRowA[] = "ASDFGHJKL";
  static constexpr char kRowZ[] = "ZXCVBNM";
  if (scanCode >= 10 && scanCode <= 19) return static_cast<uint16_t>(kRowDigits[scanCode - 10]);
  if (scanCode >= 24 && scanCode <= 33) return static_cast<uint16_t>(kRowQ[scanCode - 24]);
  if (scanCode >= 38 && scanCode <= 46) return static_cast<uint16_t>(kRowA[scanCode - 38]);
  if (scanCode >= 52 && scanCode <= 58) return static_cast<uint16_t>(kRowZ[scanCode - 52]);
  switch (scanCode) {
    case 20: return 189;  // - _
    case 21: return 187;  // = +
    case 34: return 219;  // [ {
    case 35: return 221;  // ] }
    case 47: return 186;  // ; :
    case 48: return 222;  // ' "
    case 49: return 192;  // ` ~
    case 51: return 220;  // \ |
    case 59: return 188;  // , <
    case 60: return 190;  // . >
    case 61: return 191;  // / ?
    case 94: return 226;  // the extra key of a 102-key keyboard
    default: return 0;
  }
}
}  // namespace

uint16_t VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers, quint32 scanCode) {
  const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
    // Keypad digits have codes of their own, so they never act as the
    // main-row digits that pick an answer.
    const int digit = qtKey - Qt::Key_0;
    return static_cast<uint16_t>(keypad ? 96 + digit : 48 + digit);
  }
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<uint16_t>(65 + (qtKey - Qt::Key_A));
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return static_cast<uint16_t>(112 + (qtKey - Qt::Key_F1));
  switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Meta:
    case Qt::Key_Super_L: return 91;
    case Qt::Key_Super_R: return 92;
    case Qt::Key_Menu: return 93;
    case Qt::Key_Asterisk:
      if (keypad) return 106;
      break;  // Shift+8 on the main block
    case Qt::Key_Plus: return keypad ? 107 : 187;
    case Qt::Key_Minus: return keypad ? 109 : 189;
    case Qt::Key_Period: return keypad ? 110 : 190;
    case Qt::Key_Slash: return keypad ? 111 : 191;
    case Qt::Key_Equal: return 187;
    case Qt::Key_Underscore: return 189;
    case Qt::Key_Greater: return 190;
    case Qt::Key_Question: return 191;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return 186;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 188;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 219;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return 220;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 221;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return 222;
    case Qt::Key_AltGr: return 18;
    default: break;
  }
  if (const uint16_t us = keypad ? 0 : UsKeyAt(scanCode)) return us;
  return vkey::kNoMapping;
}
