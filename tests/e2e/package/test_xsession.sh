#!/usr/bin/env bash
# The installed X kiosk session on a bare X server (no window manager, as a
# display manager starts it): the trainer covers the screen and holds the
# keyboard; killed with SIGSEGV it comes back; left through its quit
# confirmation it ends the session script with status 0.
source "$(dirname "$0")/../lib.sh"

PROBE=${BRIMVALE_KIOSK_PROBE:?BRIMVALE_KIOSK_PROBE must point at the kiosk probe}
SESSION=$(sed -n 's/^Exec=//p' /usr/share/xsessions/brimvale-kiosk.desktop)
[ -x "$SESSION" ] || { e2e_log "no session program ($SESSION)"; exit 1; }

W=1024 H=768
e2e_start_x $W $H nowm
# A session bus, as the display manager's session has one.
dbus-run-session -- "$SESSION" >"$E2E_TMP/session.log" 2>&1 &
SESSION_PID=$!
E2E_PIDS+=($SESSION_PID)

trainer() { e2e_descendants "$SESSION_PID" brimvale; }
keyboard_held() { "$PROBE" grab >/dev/null 2>&1; }
covers_screen() { [ "$(e2e_geometry "$E2E_WINDOW")" = "0 0 $W $H" ]; }
menu_covers() { e2e_menu_covers "$(e2e_shot "$1")"; }

# One trainer's checks; NAME tells the screenshots apart.
trainer_up() {
  local name=$1
  e2e_check "$name: the trainer's window appears" e2e_wait_window Brimvale 20
  e2e_check "$name: it covers the screen" covers_screen
  e2e_check "$name: it holds the keyboard" e2e_wait_until 10 keyboard_held
  e2e_check "$name: the start menu fills the screen" e2e_wait_until 15 menu_covers "menu-$name"
}

trainer_up first
FIRST=$(trainer)
e2e_check "one trainer, the session's child" [ "$(wc -w <<<"$FIRST")" = 1 ]

kill -SEGV "$FIRST"
e2e_check "the crashed trainer is gone" e2e_wait_until 10 e2e_ended "$FIRST"
new_trainer() { local t; t=$(trainer); [ -n "$t" ] && [ "$t" != "$FIRST" ]; }
e2e_check "a new trainer comes up" e2e_wait_until 15 new_trainer
trainer_up restarted

SECOND=$(trainer)
e2e_key Escape
sleep 0.5
e2e_key Return
e2e_wait_exit "$SESSION_PID" 15
e2e_check "quitting through the confirmation ends the session with status 0" e2e_status_is 0
e2e_check "the trainer has ended" e2e_ended "$SECOND"
e2e_check "the session restarted it once" [ "$(grep -c 'starting it again' "$E2E_TMP/session.log")" = 1 ]
e2e_finish
