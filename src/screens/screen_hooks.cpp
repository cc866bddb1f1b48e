/*
 * Fills each hook with the program's real pumping wait and signal players, which tests may replace
 * one by one.
 */
#include "screens/screen_hooks.h"

#include "shell/kiosk.h"
#include "sound/signals.h"

ScreenHooks ScreenHooks::Defaults() {
  ScreenHooks h;
  h.Wait = [](int ms) { WaitPumping(ms); };
  h.PlayOpen = [] { PlayOpenSignal(); };
  h.PlayClose = [] { PlayCloseSignal(); };
  h.PlayHorn = [] { PlayHornSignal(); };
  h.PlayWin = [] { PlayWinSignal(); };
  h.PlayLose = [] { PlayLoseSignal(); };
  return h;
}
