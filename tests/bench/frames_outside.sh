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
  # After the tenth, Continue ends the ticket: the results page, which
  # may wait for the end of the ticket's closing sound.
  quiet=600
  [ "$q" -lt 10 ] || quiet=2000
  "$CLOCK" "$win" Return --quiet-ms "$quiet" --max-ms 5000 >"$OUT/next-$q.txt"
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
    last = paints[3][-1][0]
    # The change is the first burst after the animation with a large
    # rectangle in it (the clock's tick and the cursor's blink are small).
    area = max(e[3] * e[4] for e in ev)
    for burst in bursts([e for e in ev if e[0] > last + 25.0]):
        if any(e[3] * e[4] >= area / 4 for e in burst if not in_button(e)):
            done = burst[-1][0]
            return done - (last + 50.0), done - 200.0
    return None
rows = {"feedback after Apply": [], "next question": []}
for q in range(1, 11):
    rows["feedback after Apply"].append(late(os.path.join(out, f"feedback-{q}.txt")))
    if q < 10:
        rows["next question"].append(late(os.path.join(out, f"next-{q}.txt")))
print(f"\nSeen from outside at {w}x{h}: ms from the end of the button's animation to the change on screen,")
print("median and max; the end taken as the last button drawing + 50 ms, and as the key press + 200 ms")
print("(the waits' least sum: an upper bound, that counts the waits' own oversleeping)")
print("| change | after last drawing + 50 | max | after key + 200 | max | runs | within 16.7 ms |")
print("|---|---|---|---|---|---|---|")
for name, vals in rows.items():
    got = [v for v in vals if v is not None]
    if not got:
        print(f"| {name} | - | - | - | - | 0 of {len(vals)} | - |")
        continue
    a = [v[0] for v in got]
    b = [v[1] for v in got]
    med = statistics.median(a)
    print(f"| {name} | {med:.1f} | {max(a):.1f} | {statistics.median(b):.1f} | {max(b):.1f} | "
          f"{len(got)} of {len(vals)} | {'yes' if med <= 16.7 else 'NO'} |")
# The results page waits for the ticket's closing sound, which the screen
# does not show: its time is given from the key, for the record.
ev = [tuple(float(v) for v in line.split()) for line in open(os.path.join(out, "next-10.txt")) if line.strip()]
big = [e for e in ev if e[3] * e[4] >= int(w) * int(h) // 4]
print("results page drawn " + (f"{big[-1][0]:.0f} ms after the last Enter" if big else "not seen"))
EOF
e2e_stop_x
