#!/usr/bin/env bash
# A room through rsyslog, with the shipped examples: two real rsyslogd of
# this test's own on 127.0.0.1 (a seat, with its queue, and the teacher's
# machine), each with its own configuration, work folder and pid file; no
# system rsyslog is touched. Tickets are logged on the seat while the
# teacher's machine is off, the seat even restarts meanwhile; once the
# teacher's rsyslogd is up every line has arrived there, and
# brimvale-results counts each once from its file (rsyslog's queue may
# send a line twice after an outage; the copy is the same line, to the
# microsecond).
source "$(dirname "$0")/lib.sh"

EXAMPLES=$(cd "$(dirname "$0")/../../data/package" && pwd)
RESULTS=$E2E_PROGRAM_DIR/brimvale-results
RSYSLOGD=$(command -v rsyslogd || echo /usr/sbin/rsyslogd)
[ -x "$RSYSLOGD" ] || { e2e_log "rsyslogd missing: run scripts/install-deps.sh"; exit 1; }

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
PORT=$(free_port)
SEAT=$E2E_TMP/seat
TEACHER=$E2E_TMP/teacher
mkdir -p "$SEAT/work" "$TEACHER/work"
ROOM_LOG=$TEACHER/room.log

# The shipped files as a school edits them: the teacher's address and port
# on the seat, the port and the file on the teacher's machine.
sed -e 's/target="teacher-pc"/target="127.0.0.1"/' -e "s/port=\"514\"/port=\"$PORT\"/" \
  "$EXAMPLES/rsyslog-seat.conf" >"$SEAT/brimvale.conf"
sed -e "s/port=\"514\"/port=\"$PORT\"/" -e "s|/var/log/brimvale-room.log|$ROOM_LOG|" \
  -e 's/^input(type="imtcp"/input(type="imtcp" address="127.0.0.1"/' \
  "$EXAMPLES/rsyslog-teacher.conf" >"$TEACHER/brimvale.conf"
e2e_check "the seat's example names the queue on disk" grep -q 'queue.filename=' "$SEAT/brimvale.conf"

# Each rsyslogd's main file, as /etc/rsyslog.conf would be: its work
# folder, its own log socket (the seat's), a local file of everything.
cat >"$SEAT/rsyslog.conf" <<CONF
global(workDirectory="$SEAT/work" localHostName="seat-a")
module(load="imuxsock" SysSock.Use="off")
input(type="imuxsock" Socket="$SEAT/log.sock" CreatePath="on")
action(type="omfile" file="$SEAT/local.log" template="RSYSLOG_TraditionalFileFormat")
include(file="$SEAT/brimvale.conf")
CONF
cat >"$TEACHER/rsyslog.conf" <<CONF
global(workDirectory="$TEACHER/work")
include(file="$TEACHER/brimvale.conf")
CONF

start_rsyslogd() {   # start_rsyslogd FOLDER: its pid in RS_PID
  "$RSYSLOGD" -n -f "$1/rsyslog.conf" -i "$1/rsyslogd.pid" >>"$1/rsyslogd.out" 2>&1 &
  RS_PID=$!
  E2E_PIDS+=($RS_PID)
}
stop_rsyslogd() {   # stop_rsyslogd PID: SIGTERM, and its end
  kill -TERM "$1"
  e2e_wait_until 30 e2e_ended "$1" || { e2e_log "rsyslogd $1 does not end"; kill -9 "$1"; }
  wait "$1" 2>/dev/null || true
}
count() { [ -f "$1" ] && grep -c "$2" "$1" || echo 0; }
lines_in() { [ "$(count "$1" "$2")" -ge "$3" ]; }

# A ticket's line as the trainer sends it (syslog(3)'s form: no host
# name, the log adds it), numbered by its time.
ticket() {
  python3 - "$SEAT/log.sock" "$1" <<'PY'
import os, socket, sys, time
text = ("result: how=finished right=7 wrong=2 time=00:0%s version=0.1 answers=1+,2-,3+,4.,5+,6+,7+,8+,9-,10+ "
        "clauses=ПДД%%20РФ%%2C%%20п.%%2024.2|||||||||" % sys.argv[2])
line = "<14>%s brimvale[%d]: %s" % (time.strftime("%b %e %H:%M:%S"), os.getpid(), text)
s = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
s.sendto(line.encode(), sys.argv[1])
PY
}

start_rsyslogd "$SEAT"; seat_pid=$RS_PID
e2e_wait_until 30 test -S "$SEAT/log.sock" || { e2e_log "the seat's rsyslogd did not start"; cat "$SEAT/rsyslogd.out"; exit 1; }
for n in 1 2 3; do ticket $n; done
e2e_check "the seat logs its tickets" e2e_wait_until 30 lines_in "$SEAT/local.log" 'brimvale.*result:' 3
# The seat restarts while the teacher's machine is still off: what waits
# is kept on disk meanwhile.
stop_rsyslogd "$seat_pid"
e2e_check "the waiting lines are on disk while the seat is stopped" \
  bash -c "ls '$SEAT/work'/brimvale-to-teacher* >/dev/null 2>&1"
start_rsyslogd "$SEAT"; seat_pid=$RS_PID
e2e_wait_until 30 test -S "$SEAT/log.sock" || { e2e_log "the seat's rsyslogd did not start again"; exit 1; }
for n in 4 5; do ticket $n; done
e2e_check "the seat logs the later tickets" e2e_wait_until 30 lines_in "$SEAT/local.log" 'brimvale.*result:' 5
e2e_check "nothing has reached the teacher's machine yet" [ ! -s "$ROOM_LOG" ]

start_rsyslogd "$TEACHER"; teacher_pid=$RS_PID
e2e_check "every line reaches the teacher's machine once it is on" \
  e2e_wait_until 120 lines_in "$ROOM_LOG" 'result:' 5
e2e_hold 2 "a line sent twice would come within the same second: none may"
e2e_check "every line arrived, and nothing else" bash -c "
  [ \"\$(grep -o 'time=00:0[0-9]' '$ROOM_LOG' | sort -u | tr '\n' ' ')\" = 'time=00:01 time=00:02 time=00:03 time=00:04 time=00:05 ' ]"
e2e_check "the teacher's file has RFC 3339 times and the seat's name" \
  grep -qE '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:.]+[+-Z][0-9:]* seat-a brimvale\[[0-9]+\]: result: ' "$ROOM_LOG"
"$RESULTS" --csv "$ROOM_LOG" >"$E2E_TMP/room.csv" || true
five_once() {
  [ "$(grep -c '^seat-a,' "$E2E_TMP/room.csv")" -eq 5 ] &&
    [ "$(grep '^seat-a,' "$E2E_TMP/room.csv" | cut -d, -f7 | sort -u | grep -c .)" -eq 5 ]
}
e2e_check "brimvale-results --csv counts all five, each once" five_once
"$RESULTS" "$ROOM_LOG" >"$E2E_TMP/room.txt" || true
e2e_check "the summary names the seat and its five tickets" grep -qE '^  seat-a +tickets +5 ' "$E2E_TMP/room.txt"
cp "$ROOM_LOG" "$E2E_OUT/rsyslog-room.log" 2>/dev/null || true

stop_rsyslogd "$teacher_pid"
stop_rsyslogd "$seat_pid"
if [ "$E2E_FAILS" -gt 0 ]; then
  for f in "$TEACHER/rsyslogd.out" "$ROOM_LOG" "$E2E_TMP/room.txt"; do e2e_log "--- $f"; cat "$f" || true; done
  ls -la "$SEAT/work" "$TEACHER/work" || true
fi
e2e_finish
