#!/usr/bin/env bash
# The installed X kiosk session on a bare X server (no window manager, as a
# display manager starts it): the trainer covers the screen and holds the
# keyboard; killed with SIGSEGV it comes back; left through its quit
# confirmation it comes back too, within 15 s; six quick crashes in a row
# bring one back within 30 s; the session's own end (SIGTERM) ends it with
# status 0.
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
e2e_keys Escape
e2e_key Return
e2e_check "the quit ends the trainer" e2e_wait_until 10 e2e_ended "$SECOND"
after_quit() { local t; t=$(trainer); [ -n "$t" ] && [ "$t" != "$SECOND" ]; }
e2e_check "after the quit a new trainer comes within 15 s" e2e_wait_until 15 after_quit
trainer_up after-quit

# Six quick crashes: each new trainer is killed as soon as it is there.
e2e_crash_trainers 6
e2e_log "six crashes at $SECONDS s"
t0=$SECONDS
back() { local t; t=$(trainer); [ -n "$t" ] && [ "$t" != "$LAST" ]; }
e2e_check "six quick crashes: a trainer is back within 30 s" e2e_wait_until 30 back
e2e_log "back after $((SECONDS - t0)) s"
trainer_up after-crashes
e2e_check "the session logged its give-up" grep -q "giving up" "$E2E_TMP/session.log"

# The session's end, as the display manager gives it: SIGTERM to the
# session script (dbus-run-session's child), which ends the trainer.
SCRIPT=$(pgrep -P "$SESSION_PID" -f brimvale-session | head -1 || true)
LAST=$(trainer)
[ -n "$SCRIPT" ] && kill -TERM "$SCRIPT"
e2e_wait_exit "$SESSION_PID" 10
e2e_check "the session's end ends it with status 0" e2e_status_is 0
e2e_check "and the trainer with it" e2e_ended "$LAST"
e2e_finish
