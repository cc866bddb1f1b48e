#!/usr/bin/env bash
# What a waiting trainer costs: the processor time the trainer, the window
# manager and the X server use per second in each waiting state (walked by
# the idle test, counted longer), beside a bare Qt window with a clock that
# repaints once a second in the same surroundings.
#
#   BRIMVALE_PROGRAM_DIR=build/release/program tests/bench/bench_idle.sh [SECONDS]
source "$(dirname "$0")/../e2e/lib.sh"

BARE=${BRIMVALE_BARE_WINDOW:-$E2E_PROGRAM_DIR/../bench/bare_window}
[ -x "$BARE" ] || { e2e_log "bare_window not found at $BARE (build the bare_window target)"; exit 1; }
SPAN=${1:-10}
TABLE="$E2E_TMP/idle.txt"
: >"$TABLE"

# The bare window, under openbox and on a bare server.
bare() {
  local env=$1 wm=${2:-} c0 c1
  e2e_start_x 1280 1024 $wm
  local procs=("$E2E_XPID" ${E2E_WMPID:+"$E2E_WMPID"})
  "$BARE" >/dev/null 2>&1 &
  local pid=$!
  E2E_PIDS+=($pid)
  e2e_wait_window "bare window" 20 || { e2e_log "the bare window did not show"; exit 1; }
  sleep 1
  c0=$(e2e_cpu_ticks "$pid" "${procs[@]}")
  sleep "$SPAN"
  c1=$(e2e_cpu_ticks "$pid" "${procs[@]}")
  echo "$env|bare Qt window|$(((c1 - c0) * 1000 / $(getconf CLK_TCK)))|$SPAN" >>"$TABLE"
  e2e_stop_x
}
bare openbox
bare "bare X server" nowm

BRIMVALE_IDLE_SECONDS=$SPAN BRIMVALE_IDLE_REPORT=$TABLE bash "$(dirname "$0")/../e2e/test_idle.sh" >"$E2E_TMP/walk.log" 2>&1 ||
  e2e_log "the idle walk had failures (see below)"
grep -E 'FAIL' "$E2E_TMP/walk.log" || true

python3 - "$TABLE" <<'EOF'
import sys
rows = [l.rstrip("\n").split("|") for l in open(sys.argv[1]) if l.strip()]
print(f"{'where':<22} {'state':<28} {'ms of processor per s':>22}")
for env, state, ms, span in rows:
    print(f"{env:<22} {state:<28} {int(ms) / float(span):>22.1f}")
EOF
