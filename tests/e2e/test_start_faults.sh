#!/usr/bin/env bash
# The start-up under faults of the machine it runs on, one row each: no
# display or a dead one, a -display argument, a settings lock held by
# another program, a screen-saver service that never answers, a task limit
# that forbids threads, a settings folder of another user, a full disk, a
# settings file near the reading limit, the umask. Every row checks what
# the operator finds in the system log, through a socket standing in for
# /dev/log. Timed (SIGTERM within half a second): CTest runs it alone.
source "$(dirname "$0")/lib.sh"

SAVER=${BRIMVALE_SILENT_SAVER:?BRIMVALE_SILENT_SAVER must point at the silent screen-saver service}
for tool in setpriv prlimit unshare dbus-daemon python3 flock; do
  command -v $tool >/dev/null || { e2e_log "$tool missing (scripts/install-deps.sh)"; exit 1; }
done

PROGRAM=$E2E_PROGRAM_DIR/brimvale
# A user of its own for the rows that need one who is not root (root may
# write anywhere and start any number of threads): no process of the
# machine runs under this id.
OTHER=$((61000 + RANDOM % 2000))
chmod 755 "$E2E_TMP"

# --- The log: every message the programs send, one line each, in $LOG.
e2e_syslog
LOG=$E2E_SYSLOG
# The lines logged since mark_log.
mark_log() { LOG_MARK=$(wc -l <"$LOG"); }
new_log() { tail -n +$((LOG_MARK + 1)) "$LOG"; }
logged() { new_log | grep -q -- "$1"; }
log_shows() { e2e_wait_until 5 logged "$1" || { e2e_log "log since the row began:"; new_log; return 1; }; }

# run [PREFIX...] -- [ARGS...]: starts the program, its pid in PID.
PROGRAM_PIDS=()
run() {
  local prefix=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do prefix+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  "${prefix[@]}" "$PROGRAM" "$@" >>"$E2E_TMP/program.log" 2>&1 &
  PID=$!
  E2E_PIDS+=($PID)
  PROGRAM_PIDS+=($PID)
}
stop_all() {
  local p
  for p in "${PROGRAM_PIDS[@]}"; do e2e_ended "$p" || kill -9 "$p" 2>/dev/null || true; done
  PROGRAM_PIDS=()
  e2e_wait_until 5 e2e_no_window Brimvale || true
}
window_within() {
  local t0=$SECONDS
  e2e_wait_window Brimvale "$1" || return 1
  e2e_log "the window came after about $((SECONDS - t0)) s"
}
# A fresh settings folder for the next row.
fresh_config() {
  export XDG_CONFIG_HOME=$E2E_TMP/config-$1
  mkdir -p "$XDG_CONFIG_HOME/Tarvonel"
  SETTINGS=$XDG_CONFIG_HOME/Tarvonel/Brimvale.reg
}
# as_other: runs a command as the other user, with the environment kept.
as_other() { setpriv --reuid=$OTHER --regid=$OTHER --clear-groups "$@"; }

LAP=$SECONDS
lap() { e2e_log "$1 took $((SECONDS - LAP)) s"; LAP=$SECONDS; }

e2e_start_x 1024 768
LIVE=$DISPLAY

# --- No display: one line on stderr, the same in the log, status 1 (no
# abort, no core file). A dead display: a server killed outright, its
# socket left behind.
for DEAD_N in $(seq $((601 + RANDOM % 300)) 999); do
  [ -e /tmp/.X11-unix/X$DEAD_N ] || [ -e /tmp/.X$DEAD_N-lock ] || break
done
Xvfb :$DEAD_N -nolisten tcp >/dev/null 2>&1 &
DEAD_PID=$!
e2e_wait_until 10 xdpyinfo -display :$DEAD_N >/dev/null 2>&1 || true
kill -9 "$DEAD_PID"
wait "$DEAD_PID" 2>/dev/null || true
# What the killed server left behind goes with the test.
trap 'rm -f /tmp/.X11-unix/X$DEAD_N /tmp/.X$DEAD_N-lock; e2e_cleanup' EXIT
DEAD=:$DEAD_N
for row in "no DISPLAY:env -u DISPLAY" "a dead display:env DISPLAY=$DEAD"; do
  what=${row%%:*}
  mark_log
  read -ra prefix <<<"${row#*:}"
  E2E_STATUS=0
  timeout 20 "${prefix[@]}" "$PROGRAM" >"$E2E_TMP/out" 2>"$E2E_TMP/err" || E2E_STATUS=$?
  e2e_log "$what: status $E2E_STATUS, stderr: $(cat "$E2E_TMP/err")"
  e2e_check "$what: status 1" e2e_status_is 1
  e2e_check "$what: one line on stderr" [ "$(wc -l <"$E2E_TMP/err")" = 1 ]
  e2e_check "$what: and in the log" log_shows "$(head -c 30 "$E2E_TMP/err" | sed 's/^brimvale: //')"
done

# --- The running-copy check looks at the display the program uses: with
# -display, a copy there is found whatever DISPLAY says, and without one
# the program runs there.
run env DISPLAY=$DEAD -- -display "$LIVE"
FIRST=$PID
e2e_check "-display: the program runs on the display named" window_within 20
run env -u DISPLAY -- -display "$LIVE"
e2e_wait_exit "$PID" 10
e2e_check "-display: a second copy there ends silently with 0" e2e_status_is 0
e2e_check "-display: one window" [ "$(e2e_window_count Brimvale)" = 1 ]
e2e_ends_on_sigterm "$FIRST" || true
stop_all
lap "the display rows"

# --- A settings lock held by another program (a stuck soundsetup): the
# start waits about 2 s for it and goes on, and SIGTERM during the wait
# ends the program within half a second.
fresh_config lock
flock "$SETTINGS.lock" sleep 60 & # the stuck program, ended below
HOLDER=$!
E2E_PIDS+=($HOLDER)
e2e_wait_until 5 eval 'flock -n "$SETTINGS.lock" true; [ $? -ne 0 ]' || true
waits_on_lock() { ls -l "/proc/$PID/fd" 2>/dev/null | grep -q 'Brimvale.reg.lock'; }
mark_log
run
e2e_check "held lock: the start waits on it" e2e_wait_until 10 waits_on_lock
e2e_check "held lock: SIGTERM during the wait" e2e_ends_on_sigterm "$PID"
stop_all
mark_log
run
e2e_check "held lock: the window comes all the same" window_within 12
e2e_check "held lock: the log says why nothing was written" log_shows "held by another program"
stop_all
kill "$HOLDER" 2>/dev/null || true
lap "the lock rows"

# --- A screen-saver service that never answers, on a session bus of the
# test's own.
read -r BUS_ADDRESS BUS_PID < <(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 | paste -sd' ')
E2E_PIDS+=($BUS_PID)
export DBUS_SESSION_BUS_ADDRESS=$BUS_ADDRESS
fresh_config saver
"$SAVER" >"$E2E_TMP/saver.out" 2>&1 &
SAVER_PID=$!
E2E_PIDS+=($SAVER_PID)
e2e_check "the silent service holds the name" e2e_wait_until 10 grep -q ready "$E2E_TMP/saver.out"
run
e2e_check "silent screen saver: the window within 4 s" window_within 4
e2e_drawn "$E2E_WINDOW"
e2e_check "silent screen saver: SIGTERM on the running program" e2e_ends_on_sigterm "$PID"
stop_all
run
# The program has come onto the bus, where its call to the service waits
# unanswered.
on_the_bus() {
  local n
  for n in $(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.ListNames 2>/dev/null | grep -o '":[0-9.]*"' | tr -d '"'); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.GetConnectionUnixProcessID "string:$n" 2>/dev/null | grep -qw "uint32 $PID" && return 0
  done
  return 1
}
e2e_check "silent screen saver: the start reaches the bus" e2e_wait_until 10 on_the_bus
e2e_check "silent screen saver: SIGTERM during the start" e2e_ends_on_sigterm "$PID"
stop_all
kill -9 "$SAVER_PID" "$BUS_PID" 2>/dev/null || true
unset DBUS_SESSION_BUS_ADDRESS
lap "the screen-saver rows"

# --- A task limit. With room for the window system's two threads and no
# more, the program runs without its decode-ahead; with none, it says so
# and ends with status 1 rather than waiting for ever.
fresh_config tasks
chown -R $OTHER "$XDG_CONFIG_HOME"
chown $OTHER "$BRIMVALE_LOG_SOCKET"
menu_pic=$(e2e_picture FORM.B StartPic.BPF)
menu_up() {
  local shot px py
  shot=$(e2e_shot "$1")
  read -r px py < <(e2e_centred_origin "$menu_pic")
  W=1024 H=768 e2e_patch_matches "$shot" "$menu_pic" "$px" "$py" 20 60 200 120
}
W=1024 H=768
run prlimit --nproc=3:3 setpriv --reuid=$OTHER --regid=$OTHER --clear-groups --
e2e_check "task limit of 3: the window comes" window_within 20
e2e_check "task limit of 3: the menu is shown" e2e_wait_for 15 menu_up tasks-menu
e2e_check "task limit of 3: SIGTERM" e2e_ends_on_sigterm "$PID"
stop_all
for limit in 1 2; do
  mark_log
  run prlimit --nproc=$limit:$limit setpriv --reuid=$OTHER --regid=$OTHER --clear-groups --
  e2e_wait_exit "$PID" 20
  e2e_check "task limit of $limit: status 1" e2e_status_is 1
  e2e_check "task limit of $limit: the log says why" log_shows "no thread can be started"
  stop_all
done

# --- A settings folder of another user: both programs say so in the log;
# soundsetup's OK shows a message and stays open.
export XDG_CONFIG_HOME=$E2E_TMP/config-foreign
mkdir -p "$XDG_CONFIG_HOME/Tarvonel"
chmod 755 "$XDG_CONFIG_HOME" "$XDG_CONFIG_HOME/Tarvonel"
mark_log
run setpriv --reuid=$OTHER --regid=$OTHER --clear-groups --
e2e_check "foreign folder: brimvale runs" window_within 20
e2e_check "foreign folder: brimvale logs why it wrote nothing" log_shows "sound settings: cannot open the lock file"
e2e_ends_on_sigterm "$PID" || true
stop_all
SETUP_TITLE="Настройка звуковых сигналов"
mark_log
as_other "$E2E_PROGRAM_DIR/soundsetup" >>"$E2E_TMP/program.log" 2>&1 &
SETUP=$!
E2E_PIDS+=($SETUP)
e2e_check "foreign folder: soundsetup opens" e2e_wait_window "$SETUP_TITLE" 15
xdotool windowactivate --sync "$E2E_WINDOW" 2>/dev/null || true
e2e_drawn "$E2E_WINDOW"
e2e_key Return
two_windows() { [ "$(e2e_window_count "$SETUP_TITLE")" = 2 ]; }
e2e_check "foreign folder: OK shows a message box" e2e_wait_until 5 two_windows
e2e_shot soundsetup-not-saved >/dev/null
e2e_check "foreign folder: soundsetup logs it" log_shows "soundsetup: cannot open the lock file"
e2e_check "foreign folder: soundsetup stays open" e2e_running "$SETUP"
kill "$SETUP" 2>/dev/null || true
chown root "$BRIMVALE_LOG_SOCKET"
lap "the other user's rows"

# --- A full disk (a small file system of the row's own, filled): each
# start logs that it cannot write, and a file not in registry format is
# kept aside once, not once per start.
fresh_config full
cat >"$E2E_TMP/full.sh" <<'EOF'
set -u
cfg=$1 program=$2 starts=$3
mount -t tmpfs -o size=64k tmpfs "$cfg" || exit 2
mkdir -p "$cfg/Tarvonel"
printf 'Beep_On = yes\n' >"$cfg/Tarvonel/Brimvale.reg"
head -c 1M /dev/zero >"$cfg/fill" 2>/dev/null
for n in $(seq "$starts"); do
  "$program" &
  p=$!
  for _ in $(seq 100); do
    [ "$(tail -n +"$LOG_FROM" "$LOG_LINES" | grep -c 'start: version')" -ge "$n" ] && break
    sleep 0.1
  done
  kill -TERM "$p"
  wait "$p"
done
ls -a "$cfg/Tarvonel"
EOF
mark_log
LOG_LINES=$LOG LOG_FROM=$((LOG_MARK + 1)) unshare -m --propagation private bash "$E2E_TMP/full.sh" "$XDG_CONFIG_HOME" "$PROGRAM" 3 \
  >"$E2E_TMP/full.out" 2>&1 || true
e2e_log "full disk: the folder held $(tr '\n' ' ' <"$E2E_TMP/full.out")"
e2e_check "full disk: three starts" [ "$(new_log | grep -c 'start: version')" = 3 ]
e2e_check "full disk: each logs that it cannot write" [ "$(new_log | grep -c 'sound settings: cannot write')" = 3 ]
e2e_check "full disk: one copy kept aside" [ "$(grep -c 'Brimvale.reg.unreadable-' "$E2E_TMP/full.out")" = 1 ]
lap "the full disk"

# --- A settings file just under the reading limit, which the program's
# own write would push over it: refused and logged, the file as it was,
# its values in force.
fresh_config large
python3 - "$SETTINGS" <<'EOF'
import sys
head = b"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Tarvonel\\Brimvale]\r\n"
lines = [head, b'"Beep_On"=dword:00000000\r\n']
size = sum(map(len, lines))
n = 0
while True:
    line = b'"Filler%06d"=dword:00000000\r\n' % n
    if size + len(line) > (1 << 20) - 40:
        break
    lines.append(line)
    size += len(line)
    n += 1
open(sys.argv[1], "wb").write(b"".join(lines))
EOF
cp "$SETTINGS" "$E2E_TMP/large.before"
mark_log
run
e2e_check "large file: the program runs" window_within 20
e2e_check "large file: the write is refused and logged" log_shows "over the limit"
e2e_check "large file: its values are in force (sound off)" log_shows "sound: none"
e2e_check "large file: the file as it was" cmp -s "$SETTINGS" "$E2E_TMP/large.before"
e2e_ends_on_sigterm "$PID" || true
stop_all

# --- The umask: a new settings file gets what it allows; an existing one
# keeps its mode.
fresh_config umask
run bash -c 'umask 027; exec "$0" "$@"'
e2e_wait_until 20 test -f "$SETTINGS" || true
e2e_check "umask 027: the new file is 0640" [ "$(stat -c %a "$SETTINGS" 2>/dev/null)" = 640 ]
e2e_ends_on_sigterm "$PID" || true
stop_all
chmod 600 "$SETTINGS"
echo '; kept' >>"$SETTINGS"
run bash -c 'umask 022; exec "$0" "$@"'
e2e_wait_until 20 grep -q Sound_From_WinAPI "$SETTINGS" || true
e2e_wait_window Brimvale 20 || true
e2e_check "an existing file keeps 0600" [ "$(stat -c %a "$SETTINGS")" = 600 ]
e2e_ends_on_sigterm "$PID" || true
stop_all
lap "the file rows"

# --- A damaged picture: the start and then the report are in the log.
cp -r "$E2E_PROGRAM_DIR" "$E2E_TMP/program"
head -c 100 "$E2E_PROGRAM_DIR/FORM.B/LOGO.BPF" >"$E2E_TMP/program/FORM.B/LOGO.BPF"
fresh_config damaged
mark_log
"$E2E_TMP/program/brimvale" >>"$E2E_TMP/program.log" 2>&1 &
PID=$!
E2E_PIDS+=($PID)
e2e_check "damaged picture: the report is logged" log_shows "report: Ошибка чтения файла: LOGO.BPF"
# The operator reads the start before what went wrong in it, also while
# the report is still open.
start_then_report() { new_log | grep -m1 -e 'start: version' -e 'report: ' | grep -q 'start: version'; }
e2e_check "damaged picture: the start is logged before the report" start_then_report
e2e_wait_until 15 e2e_has_window "ОШИБКА ПРИ ВЫПОЛНЕНИИ ПРОГРАММЫ" || true
e2e_key Return
e2e_check "damaged picture: SIGTERM is logged" eval 'e2e_ends_on_sigterm "$PID" && log_shows "ended by a signal"'
e2e_log "the log of the damaged-picture start:"
new_log
e2e_finish
