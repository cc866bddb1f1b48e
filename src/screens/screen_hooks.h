#pragma once
// The waits and signals a screen uses, as replaceable calls. The program
// keeps the defaults (message-serving waits, the real signals); the screens
// tests put recorders in their place so that timing and sound are checked
// without sleeping or playing anything.
#include <functional>

struct ScreenHooks {
  std::function<void(int)> Wait;    // WaitPumping(ms)
  std::function<void()> PlayOpen;   // PlayOpenSignal
  std::function<void()> PlayClose;  // PlayCloseSignal
  std::function<void()> PlayHorn;   // PlayHornSignal
  std::function<void()> PlayWin;    // PlayWinSignal
  std::function<void()> PlayLose;   // PlayLoseSignal

  // The program's defaults.
  static ScreenHooks Defaults();
};
