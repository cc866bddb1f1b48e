#!/usr/bin/env bash
# The kiosk session script's rules, with stand-in trainers: it starts the
# trainer again after a quit (status 0), or ends with status 0 there when
# the operator's configuration says so; starts it again (after a pause)
# when it crashes, is killed or fails; gives up for a rest after a bounded
# number of restarts in a row and then tries again; ends the trainer
# without a restart when the session itself is ended; and says each of
# these in the system log (a socket standing in for /dev/log). The script is the one `cmake --install` puts
# down; the trainer beside it is replaced by a stand-in that acts out a
# plan, one line per start, or by a damaged copy of the real program.
# Then the real trainer under the session's watchdog: a stopped trainer is
# ended, logged and started again; a report left open is no hang, and the
# end it forces is a failure that the session restarts.
source "$(dirname "$0")/lib.sh"

BUILD=${BRIMVALE_BUILD_DIR:?BRIMVALE_BUILD_DIR must point at the build folder}
cmake --install "$BUILD" --prefix "$E2E_TMP/install" >"$E2E_TMP/install.log" 2>&1 || {
  cat "$E2E_TMP/install.log"
  exit 1
}
SESSION_SRC="$E2E_TMP/install/libexec/brimvale/brimvale-session"
LIMIT=$(sed -n 's/^readonly restart_limit=\([0-9]*\) .*/\1/p' "$SESSION_SRC")
[ -n "$LIMIT" ] || { e2e_log "no restart limit in $SESSION_SRC"; exit 1; }

# The operator's configuration that makes a quit end the session.
END_ON_QUIT=$E2E_TMP/session.conf
printf '# kiosk\nquit = end-session\n' >"$END_ON_QUIT"

# The system log: every line the socket gets, in $LOG.
e2e_syslog
LOG=$E2E_SYSLOG

# A tree like the installed one: the session script and, where the program
# folder is, the stand-in.
TREE=""
new_tree() {
  TREE="$E2E_TMP/tree-$1"
  mkdir -p "$TREE/libexec/brimvale" "$TREE/lib/brimvale"
  cp "$SESSION_SRC" "$TREE/libexec/brimvale/"
}
stand_in() {
  local t=$TREE/lib/brimvale
  printf '%s\n' "$@" >"$t/plan"
  cat >"$t/brimvale" <<'EOF'
#!/bin/bash
dir=$(dirname "$0")
n=$(($(cat "$dir/runs" 2>/dev/null || echo 0) + 1))
echo "$n" >"$dir/runs"
action=$(sed -n "${n}p" "$dir/plan")
[ -n "$action" ] || action=$(tail -1 "$dir/plan")
case $action in
  exit*) exit "${action#exit }" ;;
  fail-after*)
    sleep "${action#fail-after }"
    exit 1
    ;;
  segv) kill -SEGV $$ ;;
  abort) kill -ABRT $$ ;;
  kill9) kill -KILL $$ ;;
  run)
    trap 'echo TERM >>"$dir/signals"; exit 0' TERM
    while :; do sleep 0.1; done
    ;;
esac
EOF
  chmod +x "$t/brimvale"
}
runs() { cat "$TREE/lib/brimvale/runs" 2>/dev/null || echo 0; }
runs_are() { [ "$(runs)" = "$1" ]; }
runs_above() { [ "$(runs)" -gt "$1" ]; }

# start_session [CONFIG]: starts the session script (with the operator's
# configuration CONFIG, none by default).
start_session() {
  SESSION_T0=$SECONDS
  BRIMVALE_SESSION_CONFIG=${1:-$E2E_TMP/none} "$TREE/libexec/brimvale/brimvale-session" >"$TREE/session.log" 2>&1 &
  SESSION_PID=$!
  E2E_PIDS+=($SESSION_PID)
}
# run_session SECONDS [CONFIG]: runs the session script to its end; sets
# E2E_STATUS and ELAPSED (whole seconds).
run_session() {
  start_session "${2:-}"
  e2e_wait_exit "$SESSION_PID" "$1"
  ELAPSED=$((SECONDS - SESSION_T0))
}
# end_session: SIGTERM to the session, which must end at once with 0.
end_session() {
  kill -TERM "$SESSION_PID"
  e2e_wait_exit "$SESSION_PID" 3
  e2e_status_is 0
}

# Plans that end on their own where the operator has a quit end the
# session: name, expected starts, expected status, and the plan, one action
# per start, separated by commas.
while read -r name starts status plan; do
  new_tree "$name"
  IFS=, read -ra actions <<<"$plan"
  stand_in "${actions[@]}"
  run_session 30 "$END_ON_QUIT"
  e2e_check "$name: the session ends with status $status" e2e_status_is "$status"
  e2e_check "$name: the trainer was started $starts times" [ "$(runs)" = "$starts" ]
done <<EOF
quit 1 0 exit 0
crash-then-quit 2 0 segv,exit 0
abort-fail-kill-then-quit 4 0 abort,exit 3,kill9,exit 0
EOF

# Without that configuration a quit brings a new trainer, a row of quits
# too, each said in the log.
new_tree quit-again
stand_in "exit 0" "exit 0" run
start_session
e2e_check "quit: the trainer is started again after each quit" e2e_wait_until 10 runs_are 3
e2e_check "quit: the session ends at its own end" end_session
e2e_check "quit: the log says so" [ "$(grep -c 'brimvale\[.*session: the trainer was quit; starting it again' "$LOG")" = 2 ]

# A trainer that never starts: the first start and LIMIT restarts, a pause
# before each restart, then a rest (cut to 2 s in this copy), said in the
# log, and a fresh row.
new_tree never-starts
sed -i 's/rest_seconds=[0-9]*/rest_seconds=2/' "$TREE/libexec/brimvale/brimvale-session"
stand_in "exit 1"
start_session
gave_up() { grep -q "restarts in a row; giving up for 2 s" "$TREE/session.log"; }
e2e_check "never-starts: the session gives up after 1 + $LIMIT starts" e2e_wait_until 30 gave_up
e2e_check "never-starts: 1 + $LIMIT starts" [ "$(runs)" = $((LIMIT + 1)) ]
e2e_check "never-starts: it paused before each restart" [ $((SECONDS - SESSION_T0)) -ge "$LIMIT" ]
e2e_hold 1 "inside the 2 s rest, where no start may come"
e2e_check "never-starts: no start during the rest" [ "$(runs)" = $((LIMIT + 1)) ]
e2e_check "never-starts: after the rest it tries again" e2e_wait_until 5 runs_above $((LIMIT + 1))
e2e_check "never-starts: the session ends at its own end" end_session
e2e_check "never-starts: the restarts are in the log" \
  [ "$(grep -c 'session: the trainer ended with status 1; starting it again' "$LOG")" -ge "$LIMIT" ]
e2e_check "never-starts: the give-up is in the log" grep -q '^<11>.*brimvale\[.*session: .*giving up for 2 s' "$LOG"

# A run as long as the steady time ends a row of failed starts: with the
# steady time cut to 2 seconds in this copy, LIMIT quick failures, a
# 3-second run that fails, then a quit: the session goes on to the quit.
new_tree steady
sed -i 's/steady_seconds=[0-9]*/steady_seconds=2/' "$TREE/libexec/brimvale/brimvale-session"
plan=()
for _ in $(seq "$LIMIT"); do plan+=("exit 1"); done
stand_in "${plan[@]}" "fail-after 3" "exit 0"
run_session 60 "$END_ON_QUIT"
e2e_check "steady run: the session goes on to the quit, status 0" e2e_status_is 0
e2e_check "steady run: $((LIMIT + 2)) starts" [ "$(runs)" = $((LIMIT + 2)) ]

# A damaged program file (cut short): the same bounded giving up, and the
# session's end is not held up by the rest.
new_tree damaged
head -c 4096 "$E2E_PROGRAM_DIR/brimvale" >"$TREE/lib/brimvale/brimvale"
chmod +x "$TREE/lib/brimvale/brimvale"
start_session
e2e_check "damaged program: the session gives up" e2e_wait_until 30 grep -q "giving up" "$TREE/session.log"
e2e_check "damaged program: $LIMIT restarts logged" [ "$(grep -c 'starting it again' "$TREE/session.log")" = "$LIMIT" ]
e2e_check "damaged program: the session ends at once during the rest" end_session

# The session's own end: the trainer is ended and not started again.
for sig in TERM HUP; do
  new_tree "end-$sig"
  stand_in run
  "$TREE/libexec/brimvale/brimvale-session" >"$TREE/session.log" 2>&1 &
  SESSION_PID=$!
  E2E_PIDS+=($SESSION_PID)
  e2e_wait_until 10 runs_are 1 || true
  # The stand-in has set its trap once it loops.
  e2e_wait_until 10 eval '[ -n "$(e2e_descendants "$SESSION_PID" sleep)" ]' || true
  kill -"$sig" "$SESSION_PID"
  e2e_wait_exit "$SESSION_PID" 10
  e2e_check "SIG$sig to the session: it ends with status 0" e2e_status_is 0
  e2e_check "SIG$sig to the session: the trainer got SIGTERM" grep -q TERM "$TREE/lib/brimvale/signals"
  e2e_hold 1.5 "longer than the restart pause, where a restart would come"
  e2e_check "SIG$sig to the session: no restart" [ "$(runs)" = 1 ]
done

# --- The real trainer under the session, with the watchdog cut to a few
# seconds in this copy of the script, on a bare X server as in the kiosk
# session. logger is a stand-in that keeps its lines.
WATCHDOG=6
mkdir -p "$E2E_TMP/bin"
printf '#!/bin/sh\necho "$*" >>"%s"\n' "$E2E_TMP/syslog" >"$E2E_TMP/bin/logger"
chmod +x "$E2E_TMP/bin/logger"
real_tree() {
  new_tree "$1"
  sed -i "s/watchdog_seconds=[0-9]*/watchdog_seconds=$WATCHDOG/" "$TREE/libexec/brimvale/brimvale-session"
  # The program finds its folder beside its own file: a copy of the file,
  # links to the rest.
  cp "$E2E_PROGRAM_DIR/brimvale" "$TREE/lib/brimvale/"
  local f
  for f in "$E2E_PROGRAM_DIR"/*; do
    [ -e "$TREE/lib/brimvale/$(basename "$f")" ] || ln -s "$f" "$TREE/lib/brimvale/"
  done
}
start_session() {
  PATH="$E2E_TMP/bin:$PATH" "$TREE/libexec/brimvale/brimvale-session" >"$TREE/session.log" 2>&1 &
  SESSION_PID=$!
  E2E_PIDS+=($SESSION_PID)
}
trainer_pid() { e2e_descendants "$SESSION_PID" brimvale | head -1; }
new_trainer() {
  local p
  p=$(trainer_pid)
  [ -n "$p" ] && [ "$p" != "$1" ]
}
end_session() {
  kill -TERM "$SESSION_PID"
  e2e_wait_exit "$SESSION_PID" 10
}
PROBE=${BRIMVALE_KIOSK_PROBE:-$E2E_PROGRAM_DIR/../tests/e2e/tools/kiosk_probe}
grabbed() { [ "$("$PROBE" grab || true)" = grabbed ]; }
ERROR_TITLE="ОШИБКА ПРИ ВЫПОЛНЕНИИ ПРОГРАММЫ"
e2e_start_x 1024 768 nowm

# A stopped trainer holds the screen and the keyboard and answers nothing:
# the watchdog ends it, says so in the system log, and it starts again.
real_tree hang
start_session
e2e_wait_window Brimvale 20 || e2e_log "no main window"
first=$(trainer_pid)
E2E_PIDS+=($first) # ended at the test's end, also if nothing else ends it
e2e_served "$E2E_WINDOW"
kill -STOP "$first"
e2e_check "kill -STOP: the trainer is ended and started again within $((WATCHDOG + 10)) s" \
  e2e_wait_until $((WATCHDOG + 10)) new_trainer "$first"
e2e_check "kill -STOP: the stopped trainer is gone" e2e_wait_until 3 e2e_ended "$first"
e2e_check "kill -STOP: the system log says why" grep -q "no sign of life" "$E2E_TMP/syslog"
e2e_check "kill -STOP: the new trainer shows its window" e2e_wait_window Brimvale 20
end_session
e2e_check "kill -STOP: SIGTERM still ends the session with status 0" e2e_status_is 0

# A report at start-up (a picture the trainer cannot do without is
# missing) open for longer than the watchdog's time is no hang, and holds
# the keyboard; closing it ends the trainer as a failure, which the session
# starts again instead of ending as after a quit.
real_tree report
rm "$TREE/lib/brimvale/FORM.B"
mkdir "$TREE/lib/brimvale/FORM.B"
cp -r "$E2E_PROGRAM_DIR/FORM.B/." "$TREE/lib/brimvale/FORM.B/"
rm "$TREE/lib/brimvale/FORM.B/DIGTM.BPF"
: >"$E2E_TMP/syslog"
start_session
e2e_check "report at start-up: it shows" e2e_wait_window "$ERROR_TITLE" 20
first=$(trainer_pid)
e2e_check "report at start-up: the keyboard is held" e2e_wait_until 3 grabbed
e2e_hold $((WATCHDOG * 2)) "twice the watchdog's time, in which it must not act"
e2e_check "report open $((WATCHDOG * 2)) s: the same trainer runs" eval '[ "$(trainer_pid)" = "$first" ]'
e2e_check "report open $((WATCHDOG * 2)) s: no watchdog line" eval '! grep -q "no sign of life" "$E2E_TMP/syslog"'
xdotool key Return
e2e_check "report closed: the trainer ends and is started again" e2e_wait_until 10 new_trainer "$first"
e2e_check "report closed: with its own failure status" grep -q "ended with status 3; starting it again" "$TREE/session.log"
e2e_check "report closed: the session goes on" e2e_running "$SESSION_PID"
end_session
e2e_check "report: SIGTERM ends the session with status 0" e2e_status_is 0
e2e_stop_x

e2e_finish
