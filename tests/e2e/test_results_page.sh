#!/usr/bin/env bash
# The teacher's page of a room of three seats: brimvale-results --html on a
# room's log (made here from the shipped questions' clauses, RFC 3339 and
# traditional lines and a rotated, compressed file), opened in headless
# Chromium and screenshotted; the bars are there, in worst-first order, and
# the page asks for nothing from elsewhere.
source "$(dirname "$0")/lib.sh"

RESULTS=$E2E_PROGRAM_DIR/brimvale-results
QUESTIONS=$(cd "$(dirname "$0")/../../data/questions" && pwd)/tickets.json
CHROMIUM=$(command -v chromium || command -v chromium-browser || true)
[ -n "$CHROMIUM" ] || { e2e_log "chromium missing: run scripts/install-deps.sh"; exit 1; }

# Three seats, eight tickets each, some questions much harder than others.
python3 - "$QUESTIONS" "$E2E_TMP" <<'PY'
import gzip, json, random, sys, datetime
qs = json.load(open(sys.argv[1]))["questions"][:10]
enc = lambda t: b"".join(b"%%%02X" % b if b <= 0x20 or b in b"%,=|" else bytes([b]) for b in t.encode()).decode()
# how likely each question is answered wrong
hard = [0.1, 0.55, 0.2, 0.8, 0.05, 0.3, 0.15, 0.65, 0.25, 0.4]
rnd = random.Random(35)
rfc, old, rotated = [], [], []
t0 = datetime.datetime(2026, 12, 14, 9, 0, tzinfo=datetime.timezone(datetime.timedelta(hours=3)))
for s, seat in enumerate(["seat-a", "seat-b", "seat-c"]):
    for k in range(8):
        start = t0 + datetime.timedelta(minutes=20 * k + s)
        marks = []
        for i in range(10):
            if k == 7 and i >= 4: marks.append(".")
            else: marks.append("-" if rnd.random() < hard[i] + 0.05 * s else "+")
        how = "left" if k == 7 else ("time" if k == 6 else "finished")
        end = start + datetime.timedelta(minutes=9)
        text = ("result: how=%s right=%d wrong=%d time=%02d:%02d version=0.1 started=%s answers=%s clauses=%s"
                % (how, marks.count("+"), marks.count("-"), 9 if how != "time" else 15, 0,
                   start.isoformat(), ",".join("%d%s" % (i + 1, m) for i, m in enumerate(marks)),
                   "|".join(enc(q.get("Clause", "")) for q in qs)))
        pid = 1000 + 10 * s + k
        if k < 3:
            rotated.append("%s %s brimvale[%d]: %s" % (end.isoformat(timespec="microseconds"), seat, pid, text))
        elif s == 2:
            loc = end.astimezone()
            old.append("%s %2d %s %s brimvale[%d]: %s" % (loc.strftime("%b"), loc.day, loc.strftime("%H:%M:%S"), seat, pid, text))
        else:
            rfc.append("%s %s brimvale[%d]: %s" % (end.isoformat(timespec="microseconds"), seat, pid, text))
open(sys.argv[2] + "/room.log", "w").write("\n".join(rfc + old) + "\n")
with gzip.open(sys.argv[2] + "/room.log.1.gz", "wt") as f:
    f.write("\n".join(rotated) + "\n")
PY

"$RESULTS" "$E2E_TMP/room.log" "$E2E_TMP/room.log.1.gz" >"$E2E_OUT/room-summary.txt"
e2e_check "the summary counts 24 tickets of three seats" grep -q '^Tickets: 24$' "$E2E_OUT/room-summary.txt"
e2e_check "question 4 is the worst" bash -c "grep -A1 'worst first' '$E2E_OUT/room-summary.txt' | grep -q 'Question 4 '"
"$RESULTS" --html "$E2E_OUT/room.html" "$E2E_TMP/room.log" "$E2E_TMP/room.log.1.gz"
e2e_check "the page asks for nothing from elsewhere" bash -c "! grep -qiE '(src|href)=|<script|url\\(' '$E2E_OUT/room.html'"
e2e_check "the page cannot go over a log it reads" \
  bash -c "! '$RESULTS' --html '$E2E_TMP/room.log' '$E2E_TMP/room.log' 2>/dev/null && grep -q 'seat-a' '$E2E_TMP/room.log'"

"$CHROMIUM" --headless --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --user-data-dir="$E2E_TMP/chromium" --hide-scrollbars \
  --window-size=1000,860 --screenshot="$E2E_OUT/room-page.png" "file://$E2E_OUT/room.html" \
  >"$E2E_TMP/chromium.log" 2>&1 || true
e2e_check "Chromium drew the page" test -s "$E2E_OUT/room-page.png"
# The bars' red, exactly: many pixels of it.
bar_pixels() { convert "$E2E_OUT/room-page.png" -depth 8 txt:- | grep -c '(200,69,47' || true; }
e2e_check "the bars are on the page" [ "$(bar_pixels)" -gt 5000 ]
# The first bar (the worst question) is the longest: measured on its row.
row_red() { convert "$E2E_OUT/room-page.png" -crop "1000x1+0+$1" -depth 8 txt:- | grep -c '(200,69,47' || true; }
first=$(for y in $(seq 150 260); do row_red "$y"; done | sort -n | tail -1)
e2e_log "longest bar row: $first px"
e2e_check "the worst question's bar is drawn to its share" [ "$first" -gt 500 ]
e2e_finish
