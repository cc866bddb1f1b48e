#!/usr/bin/env bash
# How late the next question and the feedback come, seen from outside: the
# real program on a private Xvfb of the given size with openbox, a ticket
# played with the keyboard (the first variant, Enter to apply, Enter to go
# on), and each Enter timed by frame_clock, which presses it through the X
# server and logs when the window's pixels change.
#
# Enter on Apply or Continue first animates the button: four 50 ms waits,
# the button drawn down, up, down, up. The change may appear only when the
# last wait ends, so each row gives how long after that moment the change
# had reached the server (the last rectangle of its first burst of
# drawing). The last button drawing plus 50 ms stands for that moment; the
# drawing lags its wait's start a little, so this errs on the late side.
#
#   BRIMVALE_PROGRAM_DIR=build/release/program tests/bench/frames_outside.sh [W H]
source "$(dirname "$0")/../e2e/lib.sh"

CLOCK=${BRIMVALE_FRAME_CLOCK:-$E2E_PROGRAM_DIR/../bench/frame_clock}
[ -x "$CLOCK" ] || { e2e_log "frame_clock not found at $CLOCK (build the frame_clock target)"; exit 1; }
W=${1:-3840} H=${2:-2160}
OUT="$E2E_OUT/frames_outside-${W}x${H}"
rm -rf "$OUT" && mkdir -p "$OUT"

e2e_start_x "$W" "$H"
e2e_start brimvale
program=$E2E_LAST_PID
e2e_wait_window Brimvale 20 || { e2e_log "no main window"; exit 1; }
sleep 6   # the logo gives way to the start menu
win=$(e2e_windows Brimvale | head -1)
e2e_key Return
sleep 4
for q in $(seq 1 10); do
  e2e_key 1
  sleep 0.6
  "$CLOCK" "$win" Return >"$OUT/feedback-$q.txt"
  sleep 0.6
  # After the tenth, Continue ends the ticket: the results page.
  "$CLOCK" "$win" Return >"$OUT/next-$q.txt"
  sleep 0.6
done
kill -TERM "$program"
e2e_wait_until 10 e2e_ended "$program" || true

python3 - "$OUT" "$W" "$H" <<'EOF'
import glob, os, statistics, sys

out, w, h = sys.argv[1], sys.argv[2], sys.argv[3]

def bursts(events, gap=30.0):
    groups = []
    for e in events:
        if groups and e[0] - groups[-1][-1][0] < gap:
            groups[-1].append(e)
        else:
            groups.append([e])
    return groups

def late(path):
    ev = [tuple(float(v) for v in line.split()) for line in open(path) if line.strip()]
    if not ev:
        return None
    bx, by, bw, bh = ev[0][1:]
    def in_button(e):
        return e[1] >= bx and e[2] >= by and e[1] + e[3] <= bx + bw and e[2] + e[4] <= by + bh
    # The button's four drawings: bursts of changes inside its rectangle.
    paints = bursts([e for e in ev if in_button(e)], gap=10.0)
    if len(paints) < 4:
        return None
    end = paints[3][-1][0] + 50.0
    after = [e for e in ev if e[0] > paints[3][-1][0] + 25.0]
    if not after:
        return None
    change = bursts(after)[0]
    return change[-1][0] - end

rows = {"feedback after Apply": [], "next question": [], "results page": []}
for q in range(1, 11):
    rows["feedback after Apply"].append(late(os.path.join(out, f"feedback-{q}.txt")))
    rows["results page" if q == 10 else "next question"].append(late(os.path.join(out, f"next-{q}.txt")))
print(f"\nSeen from outside at {w}x{h}: ms from the end of the button's animation to the change on screen")
print("| change | median | max | runs | within 16.7 ms |")
print("|---|---|---|---|---|")
for name, vals in rows.items():
    got = [v for v in vals if v is not None]
    if not got:
        print(f"| {name} | - | - | 0 | - |")
        continue
    med = statistics.median(got)
    print(f"| {name} | {med:.1f} | {max(got):.1f} | {len(got)} of {len(vals)} | {'yes' if med <= 16.7 else 'NO'} |")
EOF
e2e_stop_x
