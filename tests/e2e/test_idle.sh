#!/usr/bin/env bash
# A waiting trainer costs nothing. In each state in which it waits for the
# learner (the logo's pause, the start menu and its quit panel, a ticket
# with its clock running, the feedback after an answer, the rule note, the
# results, their review and restart panel, the error dialog, the too-small
# warning), under openbox and on a bare X server, what the X server sees is
# counted over a few seconds while nobody touches anything: the changes of
# the root's stacking list, the restacks among its windows, and the changes
# of the trainer window's own properties. Counts, not times: a busy machine
# reads the same. The processor time the trainer, the window manager and
# the X server used meanwhile is logged, with a bound only a loop breaks.
#
# With BRIMVALE_IDLE_REPORT=FILE each state's processor time is also
# written there (bench_idle.sh reads it); BRIMVALE_IDLE_SECONDS sets the
# span counted (3 s).
source "$(dirname "$0")/lib.sh"

XA=${BRIMVALE_X_ACTIVITY:-$E2E_PROGRAM_DIR/../tests/e2e/tools/x_activity}
[ -x "$XA" ] || { e2e_log "x_activity not found at $XA (build the x_activity target)"; exit 1; }
SPAN=${BRIMVALE_IDLE_SECONDS:-3}
REPORT=${BRIMVALE_IDLE_REPORT:-}
ERROR_TITLE="ОШИБКА ПРИ ВЫПОЛНЕНИИ ПРОГРАММЫ"
TICKS=$(getconf CLK_TCK)

# idle_count ENV STATE WINDOW PID...: counts for SPAN seconds and checks.
idle_count() {
  local env=$1 state=$2 win=$3 c0 c1 out stacking restacks props focus used_ms share
  shift 3
  c0=$(e2e_cpu_ticks "$@")
  out=$("$XA" count "$SPAN" "$win")
  c1=$(e2e_cpu_ticks "$@")
  read -r _ stacking _ restacks _ props _ focus <<<"$out"
  used_ms=$(((c1 - c0) * 1000 / TICKS))
  # Per mille of one core.
  share=$((used_ms * 1000 / (SPAN * 1000)))
  e2e_log "$env, $state: $out; processor ${used_ms} ms in ${SPAN} s (${share}‰ of a core)"
  [ -z "$REPORT" ] || echo "$env|$state|$used_ms|$SPAN" >>"$REPORT"
  e2e_check "$env, $state: the stacking list changes at most twice" [ "${stacking:-99}" -le 2 ]
  e2e_check "$env, $state: the windows are restacked at most twice" [ "${restacks:-99}" -le 2 ]
  e2e_check "$env, $state: the window's properties change at most twice" [ "${props:-99}" -le 2 ]
  e2e_check "$env, $state: the focus changes at most twice" [ "${focus:-99}" -le 2 ]
  # The clock's repaint once a second costs a few milliseconds; a loop of
  # requests costs a good part of a core.
  e2e_check "$env, $state: under a tenth of a core" [ "$share" -lt 100 ]
}

# Waits until the trainer's event loop serves events again: a signal played
# to its end holds it, and the keys it gets meanwhile are not its learner's.
served() { "$XA" ping 30 "$1"; }
# press WINDOW KEY...: each key once the trainer serves its events, and
# once it has drawn what the key does (a button's animation, four 50 ms
# waits, takes keys meanwhile as no answer).
press() {
  local win=$1 k
  shift
  for k in "$@"; do
    served "$win" || e2e_log "the trainer did not answer before $k"
    e2e_key "$k"
    e2e_drawn "$win"
  done
  served "$win" || true
}

SHOT=""
menu_shown() { e2e_menu_covers_now && SHOT="$E2E_OUT/$E2E_NAME-menu.png"; }
ticket_shown() { e2e_ticket_shown "$ENV-ticket"; }
results_shown() { e2e_results_shown "$ENV-results"; }
note_shown() { e2e_shoot "$ENV-$1" && [ "$(e2e_rule_note_pixels "$SHOT")" -gt 40 ]; }
no_note() { e2e_shoot "$ENV-$1" && [ "$(e2e_rule_note_pixels "$SHOT")" -eq 0 ]; }
# The screen differs from the screenshot FILE over its middle (a panel or a
# page came).
changed_from() {
  local now
  now=$(e2e_shot "$ENV-$2")
  awk -v ae="$(compare -metric AE -fuzz 3% "$1" "$now" null: 2>&1 || true)" -v lim=$((W * H / 200)) \
    'BEGIN { exit !(ae + 0 > lim) }'

}

# The states of the exam loop, in the environment set up by the caller
# (ENV names it, WMPID is its window manager's pid or empty).
walk_states() {
  e2e_layout_for "$1" "$2"
  e2e_unpack_pictures TASK FINISH BtnRetry
  e2e_start brimvale
  local pid=$E2E_LAST_PID win
  e2e_wait_window Brimvale 60 || { e2e_log "$ENV: no main window"; e2e_check "$ENV: the trainer starts" false; return; }
  win=$E2E_WINDOW
  local procs=("$pid" "$XPID" ${WMPID:+"$WMPID"})
  # The logo's pause: two seconds after its text has darkened, 2.8 s after
  # the window. Counted for a second, inside the pause: once the text has
  # begun to darken and then nothing more is drawn.
  served "$win" || true
  e2e_wait_for 20 e2e_logo_address_dark "$ENV-logo" || e2e_log "$ENV: the logo's address did not darken"
  e2e_drawn "$win"
  SPAN=1 idle_count "$ENV" "logo" "$win" "${procs[@]}"
  e2e_check "$ENV: the menu follows the logo" e2e_wait_for 60 menu_shown
  idle_count "$ENV" "start menu" "$win" "${procs[@]}"
  local menu=$SHOT
  press "$win" Escape
  e2e_check "$ENV: Esc opens the quit panel" e2e_wait_for 60 changed_from "$menu" quit-panel
  idle_count "$ENV" "quit panel" "$win" "${procs[@]}"
  press "$win" Escape
  e2e_check "$ENV: Esc closes it" e2e_wait_for 60 menu_shown

  press "$win" Return
  e2e_check "$ENV: Enter starts a ticket" e2e_wait_for 60 ticket_shown
  idle_count "$ENV" "ticket, clock running" "$win" "${procs[@]}"
  # Question 1 keeps its variants in stored order; the third is right.
  press "$win" 3 Return
  e2e_check "$ENV: a right answer, no note" e2e_wait_for 60 no_note feedback
  idle_count "$ENV" "feedback after an answer" "$win" "${procs[@]}"
  # Question 2 skipped, question 3 (graphic) answered with the first,
  # wrong, picture.
  press "$win" Return Return Right Return
  e2e_check "$ENV: a wrong answer shows the rule" e2e_wait_for 60 note_shown rule-note
  idle_count "$ENV" "rule note" "$win" "${procs[@]}"
  press "$win" Return
  local n
  for n in $(seq 4 10); do press "$win" 1 Return Return; done
  # The skipped question comes back before the results.
  for n in 1 2; do
    e2e_wait_for 15 results_shown && break
    press "$win" 1 Return Return
  done
  e2e_check "$ENV: the ticket ends in its results" e2e_wait_for 60 results_shown
  # The restart button comes a second after the results; the animation of
  # its arrival is done by the time the screen is the same twice.
  e2e_wait_for 20 e2e_restart_shown "$ENV-restart" || e2e_log "$ENV: no restart button"
  e2e_settled "$ENV-results-settled" 60 || e2e_log "$ENV: the results did not settle"
  local results=$E2E_SETTLED
  served "$win" || true
  idle_count "$ENV" "results" "$win" "${procs[@]}"
  press "$win" space
  e2e_check "$ENV: Space opens the review" e2e_wait_for 60 changed_from "$results" review
  idle_count "$ENV" "review" "$win" "${procs[@]}"
  press "$win" Escape
  e2e_wait_for 60 results_shown || true
  press "$win" Return
  e2e_check "$ENV: Enter opens the restart panel" e2e_wait_for 60 changed_from "$results" restart-panel
  idle_count "$ENV" "restart panel" "$win" "${procs[@]}"
  kill -TERM "$pid" 2>/dev/null || true
  e2e_wait_exit "$pid" 10

  # The error dialog: a program folder without one of its pictures.
  local copy="$E2E_TMP/damaged"
  if [ ! -d "$copy" ]; then
    cp -r "$E2E_PROGRAM_DIR" "$copy"
    rm -f "$copy"/FORM.*/PanelQuit.BPF
  fi
  "$copy/brimvale" >"$E2E_TMP/damaged.log" 2>&1 &
  pid=$!
  E2E_PIDS+=($pid)
  if e2e_wait_window "$ERROR_TITLE" 60; then
    local dialog=$E2E_WINDOW
    served "$dialog" || true
    idle_count "$ENV" "error dialog" "$dialog" "$pid" "$XPID" ${WMPID:+"$WMPID"}
  else
    e2e_check "$ENV: the error dialog opens" false
  fi
  kill -TERM "$pid" 2>/dev/null || true
  e2e_wait_exit "$pid" 10
}

# The warning of a screen too small for any layout.
too_small() {
  e2e_start brimvale
  local pid=$E2E_LAST_PID
  # The warning comes alone, its title the program's name after a space.
  if e2e_wait_window " Brimvale" 60 && served "$E2E_WINDOW"; then
    idle_count "$ENV" "too-small warning" "$E2E_WINDOW" "$pid" "$XPID" ${WMPID:+"$WMPID"}
  else
    e2e_check "$ENV: the too-small warning shows" false
  fi
  kill -TERM "$pid" 2>/dev/null || true
  e2e_wait_exit "$pid" 10
}

in_env() {
  ENV=$1
  local w=$2 h=$3 wm=${4:-}
  e2e_start_x "$w" "$h" $wm
  XPID=$E2E_XPID
  WMPID=$E2E_WMPID
}

in_env openbox 1280 1024
walk_states 1280 1024
e2e_stop_x
in_env "bare X server" 1280 1024 nowm
walk_states 1280 1024
e2e_stop_x
in_env "openbox, too small" 640 480
too_small
e2e_stop_x
e2e_finish
