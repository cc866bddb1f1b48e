#!/usr/bin/env bash
# The kiosk window: one copy, the whole monitor, no way out but its own.
source "$(dirname "$0")/lib.sh"
PROBE=${BRIMVALE_KIOSK_PROBE:-$E2E_PROGRAM_DIR/../tests/e2e/tools/kiosk_probe}
[ -x "$PROBE" ] || { e2e_log "kiosk_probe not found at $PROBE (build the kiosk_probe target)"; exit 1; }

kiosk_at() {
  local w=$1 h=$2
  e2e_start_x "$w" "$h"
  e2e_start brimvale
  local first=$E2E_LAST_PID
  e2e_check "main window appears at ${w}x${h}" e2e_wait_window Brimvale 20
  e2e_check "window covers the monitor exactly" e2e_wait_until 20 eval '[ "$(e2e_geometry "$E2E_WINDOW")" = "0 0 $w $h" ]'
  e2e_shot "kiosk-${w}x${h}" >/dev/null

  e2e_start brimvale
  e2e_wait_exit "$E2E_LAST_PID" 10
  e2e_check "a second start ends with status 0" e2e_status_is 0
  e2e_check "and shows no second window" [ "$(e2e_window_count Brimvale)" = 1 ]

  # Each is served by the window manager and then by the program before the
  # program is looked at.
  e2e_key alt+F4
  e2e_wm_served
  e2e_served "$E2E_WINDOW"
  e2e_check "Alt+F4 leaves it running" e2e_running "$first"
  wmctrl -c Brimvale || true
  e2e_wm_served
  e2e_served "$E2E_WINDOW"
  e2e_check "the window manager's close leaves it running" e2e_running "$first"
  e2e_check "still one window" [ "$(e2e_window_count Brimvale)" = 1 ]

  kill -TERM "$first"
  e2e_wait_exit "$first" 10
  e2e_check "SIGTERM ends it with status 0" e2e_status_is 0
  e2e_stop_x
}

too_small_at() {
  local w=$1 h=$2
  e2e_start_x "$w" "$h"
  e2e_start brimvale
  local first=$E2E_LAST_PID
  e2e_check "warning appears at ${w}x${h}" e2e_wait_window " Brimvale" 20
  e2e_shot "too-small-${w}x${h}" >/dev/null
  e2e_check "no main window" e2e_no_window Brimvale
  e2e_check "the warning holds the keyboard" e2e_wait_until 3 eval '[ "$("$PROBE" grab || true)" = grabbed ]'
  e2e_start brimvale
  e2e_wait_exit "$E2E_LAST_PID" 10
  e2e_check "a second start during the warning ends with status 0" e2e_status_is 0
  xdotool windowactivate --sync "$E2E_WINDOW" 2>/dev/null || true
  e2e_key Return
  e2e_wait_exit "$first" 10
  # A failure, not a quit: the kiosk session does not end as if the
  # learner had left.
  e2e_check "OK ends the program with the failure status 3 (got $E2E_STATUS)" e2e_status_is 3
  e2e_stop_x
}

kiosk_at 1280 1024
kiosk_at 1920 1080
too_small_at 800 599
too_small_at 799 600
e2e_finish
