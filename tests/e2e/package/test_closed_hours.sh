#!/usr/bin/env bash
# The seat's opening hours, on the installed kiosk session with a clock set
# by faketime (the session's own clock; the X server keeps the real one):
#   - outside the hours the session starts no trainer and shows, black over
#     the whole screen, when the seat opens (in Russian), with the display's
#     power saving on;
#   - the text names the next opening: later today, tomorrow (Saturday's
#     own hours too), or a day of the week past the closed days;
#   - inside the hours a trainer starts;
#   - at closing time a trainer in the middle of a ticket goes on; it ends
#     once the ticket's results have been left, and the closed screen
#     follows.
source "$(dirname "$0")/../lib.sh"
command -v faketime >/dev/null || { e2e_log "FAIL: faketime is missing (scripts/install-deps.sh)"; exit 1; }
SESSION=$(sed -n 's/^Exec=//p' /usr/share/xsessions/brimvale-kiosk.desktop)
[ -x "$SESSION" ] || { e2e_log "no session program ($SESSION)"; exit 1; }
CLOSED_TITLE="Brimvale: закрыто"
CONF=$E2E_TMP/session.conf
printf 'hours=07:30-18:00\nsat=09:00-13:00\nsun=closed\n' >"$CONF"

W=1024 H=768
e2e_layout_for $W $H
e2e_unpack_pictures TASK FINISH StartPic BtnRetry
e2e_start_x $W $H nowm

SESSION_PID=""
# session_at TIME: the session with its clock at TIME (UTC), as the display
# manager starts it.
# The session bus keeps the real clock.
SCRIPT=""
session_at() {
  env TZ=UTC BRIMVALE_SESSION_CONFIG="$CONF" FAKETIME_DONT_FAKE_MONOTONIC=1 \
    dbus-run-session -- faketime "$1" "$SESSION" >"$E2E_TMP/session.log" 2>&1 &
  SESSION_PID=$!
  E2E_PIDS+=($SESSION_PID)
  script_found() { SCRIPT=$(e2e_descendants "$SESSION_PID" brimvale-sessio | tail -1); [ -n "$SCRIPT" ]; }
  e2e_wait_until 10 script_found || { e2e_log "FAIL: no session script"; exit 1; }
  E2E_PIDS+=($SCRIPT)
}
session_end() {
  kill -TERM "$SCRIPT"
  e2e_wait_exit "$SESSION_PID" 10
}
# The trainers below the session, and its closed screens.
with_arg() { local p; for p in $(e2e_descendants "$SESSION_PID" brimvale); do tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null | grep -q -- "$1" && echo "$p"; done; true; }
trainers() { local p; for p in $(e2e_descendants "$SESSION_PID" brimvale); do tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null | grep -q -- "--closed" || echo "$p"; done; true; }
a_trainer() { [ -n "$(trainers)" ]; }
closed_shown() { [ -n "$(with_arg --closed)" ] && e2e_has_window "$CLOSED_TITLE"; }
logged() { grep -q "brimvale-session: $1" "$E2E_TMP/session.log"; }
# Mostly black, with some light text: the mean grey level in between.
black_with_text() {
  local mean
  mean=$(convert "$(e2e_shot "$1")" -colorspace gray -format '%[fx:mean]' info:)
  awk -v m="$mean" 'BEGIN { exit !(m > 0.001 && m < 0.15) }'
}
covers() { [ "$(e2e_geometry "$(e2e_windows "$CLOSED_TITLE" | head -1)")" = "0 0 $W $H" ]; }

# --- Closed: Monday 21:00 --------------------------------------------------------
session_at "2026-12-14 21:00:00"
e2e_check "Monday 21:00: the closed screen shows" e2e_wait_until 20 closed_shown
e2e_check "it covers the screen" covers
e2e_check "black, with its text" e2e_wait_for 10 black_with_text closed-monday-evening
e2e_check "it says the seat opens tomorrow at 07:30" e2e_wait_until 5 logged "closed outside the opening hours; Место закрыто. Откроется завтра в 07:30."
e2e_check "no trainer starts" eval '! e2e_wait_until 8 a_trainer'
if xset q 2>/dev/null | grep -q "DPMS is"; then
  e2e_check "the display may power off (DPMS on)" eval 'xset q | grep -q "DPMS is Enabled"'
fi
session_end
e2e_check "the session's end ends the session with status 0 (got $E2E_STATUS)" e2e_status_is 0
e2e_check "and the closed screen with it" e2e_wait_until 10 e2e_no_window "$CLOSED_TITLE"

# --- The next opening, as the closed screen says it -------------------------------
for row in "2026-12-14 06:00:00|сегодня в 07:30" "2026-12-19 14:00:00|в понедельник в 07:30" \
  "2026-12-18 19:00:00|завтра в 09:00" "2026-12-20 10:00:00|завтра в 07:30"; do
  IFS='|' read -r at text <<<"$row"
  session_at "$at"
  e2e_check "$at: closed, opens $text" e2e_wait_until 20 logged "closed outside the opening hours; Место закрыто. Откроется $text."
  session_end
done

# --- Open, then closing time in the middle of a ticket ----------------------------
ticket_shown() { e2e_patch_matches "$(e2e_shot "$1")" "$PICS/TASK.png" "$OX" "$OY" $((OX + 2)) $((OY + 2)) "$(R 70)" "$(R 36)"; }
results_shown() {
  local shot px py
  shot=$(e2e_shot "$1")
  read -r px py < <(e2e_centred_origin "$PICS/FINISH.png")
  e2e_patch_matches "$shot" "$PICS/FINISH.png" "$px" "$py" $((OX + $(R 40))) $((OY + $(R 10))) "$(R 200)" "$(R 40)"
}
menu_covers() { e2e_menu_covers "$(e2e_shot "$1")"; }
session_at "2026-12-14 17:59:30"
e2e_check "Monday 17:59: a trainer starts" e2e_wait_until 20 a_trainer
TRAINER=$(trainers)
e2e_check "its start menu" e2e_wait_for 20 menu_covers open-menu
# The trainer takes keys once it holds the keyboard.
keyboard_held() { "$BRIMVALE_KIOSK_PROBE" grab >/dev/null 2>&1; }
e2e_check "it holds the keyboard" e2e_wait_until 20 keyboard_held
e2e_key Return
e2e_check "a ticket starts" e2e_wait_for 40 ticket_shown ticket-before-closing
e2e_check "closing time comes" e2e_wait_until 60 logged "closing time"
e2e_hold 3 "the trainer's answer to the signal, had it cut the ticket"
e2e_check "the ticket goes on" ticket_shown ticket-at-closing
e2e_check "with the same trainer" [ "$(trainers)" = "$TRAINER" ]
for i in $(seq 1 10); do e2e_keys 1 Return Return; done
e2e_check "the ticket's results show" e2e_wait_for 25 results_shown results-at-closing
e2e_check "the trainer still runs" e2e_running "$TRAINER"
e2e_wait_for 20 e2e_restart_shown results-restart || e2e_log "no restart button"
e2e_keys Return
e2e_key Return
e2e_check "leaving the results ends the trainer" e2e_wait_until 15 e2e_ended "$TRAINER"
e2e_check "the closed screen follows" e2e_wait_until 20 closed_shown
e2e_check "it says tomorrow at 07:30" logged "closed outside the opening hours; Место закрыто. Откроется завтра в 07:30."
e2e_log "the session's lines:"
grep "brimvale-session" "$E2E_TMP/session.log" | sed 's/^/    /'
session_end
e2e_finish
