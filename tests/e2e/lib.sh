# End-to-end harness: a private Xvfb of a given size with openbox, the real
# program folder, xdotool to drive it and ImageMagick to look at it.
# Source it from a test script; everything started is stopped on exit.
set -euo pipefail

E2E_PROGRAM_DIR=${BRIMVALE_PROGRAM_DIR:?BRIMVALE_PROGRAM_DIR must point at the program folder}
E2E_OUT=${BRIMVALE_E2E_OUT:-/tmp/brimvale-e2e}
E2E_NAME=$(basename "${BASH_SOURCE[1]}" .sh)
# The layouts, as the program and the picture build read them.
E2E_LAYOUT_TABLE=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/src/shell/layouts.txt
E2E_TMP=$(mktemp -d)
E2E_PIDS=()
E2E_FAILS=0
E2E_CHECKS=0
mkdir -p "$E2E_OUT"

e2e_cleanup() {
  e2e_end_started
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

e2e_log() { echo "[$E2E_NAME] $*"; }

# e2e_hold SECONDS WHY: a span that is itself what a test looks at (a key
# held down, a time in which something must not happen), never a wait for
# something to be done: those wait for it.
e2e_hold() { sleep "$1"; }

# A check: e2e_check "what" command...
e2e_check() {
  local what=$1; shift
  E2E_CHECKS=$((E2E_CHECKS + 1))
  if "$@"; then e2e_log "ok: $what"; else e2e_log "FAIL: $what"; E2E_FAILS=$((E2E_FAILS + 1)); fi
}

e2e_finish() {
  e2e_log "$((E2E_CHECKS - E2E_FAILS)) passed, $E2E_FAILS failed"
  [ "$E2E_FAILS" -eq 0 ]
}

# e2e_poll INTERVAL SECONDS command...: runs command every INTERVAL
# seconds until it succeeds; false once SECONDS have passed.
e2e_poll() {
  local interval=$1 limit=$2; shift 2
  local end=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -ge $end ] && return 1
    sleep "$interval"
  done
}

# e2e_wait_until SECONDS command...: polls every 0.1 s.
e2e_wait_until() { e2e_poll 0.1 "$@"; }

# e2e_start_x WIDTH HEIGHT [nowm]: a fresh X server with a window manager
# (none with nowm, as in a bare kiosk session), and a fresh settings folder
# for the programs. With E2E_XSERVER=Xvnc the server is TigerVNC's, which
# changes its size through RandR as a real monitor change does (xrandr -s
# WxH; Xvfb keeps its size), and listens on no network port.
e2e_start_x() {
  local w=$1 h=$2 wm=${3:-openbox} n try
  for try in 1 2 3; do
    for n in $(seq $((100 + RANDOM % 400)) 600); do
      [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || break
    done
    if [ "${E2E_XSERVER:-Xvfb}" = Xvnc ]; then
      Xvnc :$n -geometry "${w}x${h}" -depth 24 -SecurityTypes None -rfbport -1 -nolisten tcp \
        >"$E2E_TMP/xvfb.log" 2>&1 &
    else
      Xvfb :$n -screen 0 "${w}x${h}x24" -nolisten tcp -noreset >"$E2E_TMP/xvfb.log" 2>&1 &
    fi
    E2E_XPID=$!
    E2E_PIDS+=($E2E_XPID)
    export DISPLAY=:$n
    # Another test may have taken the same number a moment before: the
    # server then ends at once, and another number is tried.
    if e2e_wait_until 60 e2e_x_answers; then break; fi
    e2e_log "X server :$n did not start (try $try)"
    cat "$E2E_TMP/xvfb.log"
    kill "$E2E_XPID" 2>/dev/null || true
    [ "$try" -lt 3 ] || exit 1
  done
  mkdir -p "$E2E_TMP/config"
  export XDG_CONFIG_HOME="$E2E_TMP/config"
  E2E_WMPID=""
  if [ "$wm" = nowm ]; then
    e2e_log "X server $DISPLAY at ${w}x${h}, no window manager"
    return
  fi
  for try in 1 2 3; do
    openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
    E2E_WMPID=$!
    E2E_PIDS+=($E2E_WMPID)
    if e2e_wait_until 60 e2e_wm_running; then break; fi
    e2e_log "openbox did not start (try $try)"
    cat "$E2E_TMP/openbox.log"
    kill "$E2E_WMPID" 2>/dev/null || true
    [ "$try" -lt 3 ] || exit 1
  done
  e2e_log "X server $DISPLAY at ${w}x${h}"
}

# The X server named by DISPLAY answers (and is the one this test started).
e2e_x_answers() { e2e_running "$E2E_XPID" && xdpyinfo >/dev/null 2>&1; }
e2e_wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# e2e_start PROGRAM: starts a program of the program folder; its pid is in
# E2E_LAST_PID.
e2e_start() {
  local prog=$1; shift
  "$E2E_PROGRAM_DIR/$prog" "$@" >"$E2E_TMP/$prog.$RANDOM.log" 2>&1 &
  E2E_LAST_PID=$!
  E2E_PIDS+=($E2E_LAST_PID)
}

# Windows whose title is exactly TITLE (visible ones only).
e2e_windows() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true; }
e2e_window_count() { e2e_windows "$1" | grep -c . || true; }
e2e_has_window() { [ "$(e2e_window_count "$1")" -ge 1 ]; }
e2e_no_window() { [ "$(e2e_window_count "$1")" -eq 0 ]; }
# e2e_wait_window TITLE [SECONDS]: sets E2E_WINDOW.
e2e_wait_window() {
  e2e_wait_until "${2:-15}" e2e_has_window "$1" || return 1
  E2E_WINDOW=$(e2e_windows "$1" | head -1)
}

# "X Y W H" of a window as the X server has it on screen.
e2e_geometry() {
  local x y w h
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$X $Y $WIDTH $HEIGHT"
}

# e2e_client_area WINDOW: activates a dialog and sets DX DY DW DH, its
# client area's place and size on screen (the window manager's frame
# around it is not counted).
e2e_client_area() {
  xdotool windowactivate --sync "$1" 2>/dev/null || true
  # The window manager may still move the frame it has just put round it.
  E2E_LAST_INFO=""
  e2e_wait_until 10 e2e_info_steady "$1" || true
  local info=$E2E_LAST_INFO
  DX=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  DY=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  DW=$(sed -n 's/.*Width: *//p' <<<"$info")
  DH=$(sed -n 's/.*Height: *//p' <<<"$info")
}

# e2e_info_steady WINDOW: xwininfo of WINDOW reads as it did the last time
# (kept in E2E_LAST_INFO).
e2e_info_steady() {
  local now
  now=$(xwininfo -id "$1" 2>/dev/null) || return 1
  [ "$now" = "$E2E_LAST_INFO" ] && return 0
  E2E_LAST_INFO=$now
  return 1
}

e2e_running() { kill -0 "$1" 2>/dev/null; }
e2e_all_ended() {
  local p
  for p in "$@"; do e2e_ended "$p" || return 1; done
}
# e2e_end_started: SIGTERM to everything this test started, and SIGKILL to
# what has not ended within a few seconds.
e2e_end_started() {
  local p
  for p in "${E2E_PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  e2e_wait_until 5 e2e_all_ended "${E2E_PIDS[@]}" && return
  for p in "${E2E_PIDS[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  e2e_wait_until 5 e2e_all_ended "${E2E_PIDS[@]}" || true
}
# An ended program, also while it waits as a zombie to be collected.
e2e_ended() { ! kill -0 "$1" 2>/dev/null || [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" = Z ]; }
# e2e_wait_exit PID SECONDS: waits for the end of a program this shell
# started and sets E2E_STATUS to its exit status ("timeout" when it runs on).
# Not for use inside $( ): only this shell can collect its children.
e2e_wait_exit() {
  E2E_STATUS=timeout
  e2e_wait_until "$2" e2e_ended "$1" || return 0
  E2E_STATUS=0
  wait "$1" || E2E_STATUS=$?
}
e2e_status_is() { [ "$E2E_STATUS" = "$1" ]; }

# e2e_served [WINDOW]: waits until the program that owns WINDOW (the
# focused window by default) serves its events: a program playing a signal
# to its end, or one a busy machine holds up, takes keys meanwhile as keys
# its learner did not mean. Windows that do not answer pings are not waited
# for.
E2E_X_ACTIVITY=${BRIMVALE_X_ACTIVITY:-$E2E_PROGRAM_DIR/../tests/e2e/tools/x_activity}
e2e_served() {
  local win=${1:-$(xdotool getwindowfocus 2>/dev/null || true)}
  [ -n "$win" ] && [ -x "$E2E_X_ACTIVITY" ] || return 0
  xprop -id "$win" WM_PROTOCOLS 2>/dev/null | grep -q _NET_WM_PING || return 0
  local status=0
  "$E2E_X_ACTIVITY" ping 60 "$win" || status=$?
  # 4: the window has gone (its program ended), which is for the test to judge.
  [ "$status" = 0 ] || [ "$status" = 4 ] || e2e_log "window $win did not answer within 60 s"
}
# e2e_wm_served: the window manager has served every event before (it
# answers a request for a frame); at once without one.
e2e_wm_served() {
  [ -n "${E2E_WMPID:-}" ] && [ -x "$E2E_X_ACTIVITY" ] || return 0
  "$E2E_X_ACTIVITY" wm 60 || e2e_log "the window manager did not answer within 60 s"
}
e2e_key() {
  e2e_served
  xdotool key --delay 80 "$@"
}
# e2e_keys KEY...: one key at a time, each once the program has taken the
# one before and drawn what it does: a key that comes during a button's
# press and release (four 50 ms waits) is dropped, as a learner's would be.
e2e_keys() {
  local k
  for k in "$@"; do
    e2e_key "$k"
    e2e_drawn
  done
}
# e2e_drawn [WINDOW]: waits until the program of WINDOW (the focused one by
# default) has taken the keys sent so far and then drew nothing new for a
# while (its animations that keep running aside).
e2e_drawn() {
  local win=${1:-$(xdotool getwindowfocus 2>/dev/null || true)}
  [ -n "$win" ] && [ -x "$E2E_X_ACTIVITY" ] || return 0
  xprop -id "$win" WM_PROTOCOLS 2>/dev/null | grep -q _NET_WM_PING || return 0
  local status=0 t0=$SECONDS
  "$E2E_X_ACTIVITY" settle 60 300 "$win" || status=$?
  [ "$status" = 0 ] || [ "$status" = 4 ] || e2e_log "window $win did not settle within 60 s (status $status)"
  [ $((SECONDS - t0)) -lt 5 ] || e2e_log "window $win settled only after $((SECONDS - t0)) s"
}
e2e_click() { xdotool mousemove "$1" "$2" sleep 0.1 click 1; }

# e2e_shot NAME: screenshot of the whole screen into the output folder;
# prints its path.
e2e_shot() {
  local f="$E2E_OUT/$E2E_NAME-$1.png"
  import -window root "$f"
  echo "$f"
}

# e2e_pixel FILE X Y: "r,g,b" of one pixel.
e2e_pixel() {
  convert "$1" -format '%[fx:int(255*p{'"$2,$3"'}.r)],%[fx:int(255*p{'"$2,$3"'}.g)],%[fx:int(255*p{'"$2,$3"'}.b)]' info:
}

# e2e_distinct_colours FILE X Y W H: how many colours a region holds (a
# picture has many; an empty black page has one).
e2e_distinct_colours() {
  convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -format '%k' info:
}

# e2e_layout_for W H: the layout values of a W x H monitor, as the program
# computes them: W H LW LH FOLDER S OX OY.
e2e_layout_for() {
  # The table lists the layouts from the smallest up: the last that fits wins.
  eval "$(awk -v w="$1" -v h="$2" '
    $1 == "layout" && w >= $3 && h >= $4 { lw = $3; lh = $4; folder = $2; s = $5 }
    END {
      if (folder == "") exit 1
      printf "W=%d H=%d LW=%d LH=%d FOLDER=%s S=%s OX=%d OY=%d\n", w, h, lw, lh, folder, s,
        int(w / 2) - int(lw / 2), int(h / 2) - int(lh / 2)
    }' "$E2E_LAYOUT_TABLE")"
}

# e2e_picture FOLDER NAME: a picture file of the program folder unpacked to
# PNG (once); prints the PNG's path. Needs bpfpack (BRIMVALE_BPFPACK, or the
# build tree's, beside the program folder).
e2e_picture() {
  local bpfpack=${BRIMVALE_BPFPACK:-$E2E_PROGRAM_DIR/../tools/bpfpack/bpfpack}
  local out="$E2E_TMP/pictures/$1-${2%.BPF}.png"
  if [ ! -f "$out" ]; then
    mkdir -p "$E2E_TMP/pictures"
    "$bpfpack" unpack "$E2E_PROGRAM_DIR/$1/$2" "$out" >/dev/null || { e2e_log "cannot unpack $1/$2"; return 1; }
  fi
  echo "$out"
}

# e2e_patch_matches SHOT PICTURE PX PY SX SY W H [BG]: the screenshot's
# W x H patch at (SX, SY) shows the picture placed at (PX, PY), flattened on
# BG; at most 5 % of the pixels may differ by more than a small fuzz.
e2e_patch_matches() {
  local shot=$1 pic=$2 px=$3 py=$4 sx=$5 sy=$6 w=$7 h=$8 bg=${9:-black}
  local a="$E2E_TMP/patch-a.png" b="$E2E_TMP/patch-b.png" ae
  convert "$shot" -crop "${w}x${h}+${sx}+${sy}" +repage "$a"
  convert "$pic" -background "$bg" -flatten -crop "${w}x${h}+$((sx - px))+$((sy - py))" +repage "$b"
  ae=$(compare -metric AE -fuzz 12% "$a" "$b" null: 2>&1 || true)
  awk -v ae="$ae" -v lim=$((w * h / 20)) 'BEGIN { exit !(ae + 0 <= lim) }'
}

# e2e_menu_covers SHOT: the screenshot shows the start menu over the whole
# screen, in the layout for the screenshot's size: the layout's background
# picture, centred, at three corners (the fourth holds the close button)
# and across the title.
e2e_menu_covers() {
  local shot=$1 sw sh pic pw ph
  read -r sw sh < <(identify -format '%w %h\n' "$shot")
  e2e_layout_for "$sw" "$sh"
  pic=$(e2e_picture "$FOLDER" StartPic.BPF) || return 1
  read -r pw ph < <(identify -format '%w %h\n' "$pic")
  local px=$((W / 2 - pw / 2)) py=$((H / 2 - ph / 2)) cw=$((W / 8)) ch=$((H / 8))
  e2e_patch_matches "$shot" "$pic" $px $py 0 0 $cw $ch &&
    e2e_patch_matches "$shot" "$pic" $px $py 0 $((H - ch)) $cw $ch &&
    e2e_patch_matches "$shot" "$pic" $px $py $((W - cw)) $((H - ch)) $cw $ch &&
    e2e_patch_matches "$shot" "$pic" $px $py $((W / 4)) $((H / 2 - LH / 3)) $((W / 2)) $((LH / 8))
}

# e2e_descendants PID [NAME]: the processes below PID (children before their
# parents), only those called NAME when it is given.
e2e_descendants() {
  local c
  for c in $(pgrep -P "$1" || true); do
    e2e_descendants "$c" "${2:-}"
    if [ -z "${2:-}" ] || [ "$(cat "/proc/$c/comm" 2>/dev/null)" = "$2" ]; then echo "$c"; fi
  done
}

# R N: a design unit in pixels of the current layout (scale $S).
R() { python3 -c "print(round($1 * $S))"; }

# e2e_unpack_pictures NAME...: unpacks the named pictures of the current
# layout's folder into $PICS.
e2e_unpack_pictures() {
  local n
  PICS="$E2E_TMP/pics-$FOLDER"
  mkdir -p "$PICS"
  for n in "$@"; do
    cp "$(e2e_picture "$FOLDER" "$n.BPF")" "$PICS/$n.png" || { e2e_log "cannot unpack $FOLDER/$n.BPF"; exit 1; }
  done
}
e2e_pic_size() { identify -format '%w %h\n' "$1"; }

# Centred full pictures: (W/2 - pw/2, H/2 - ph/2).
e2e_centred_origin() {
  local pw ph
  read -r pw ph < <(e2e_pic_size "$1")
  echo "$((W / 2 - pw / 2)) $((H / 2 - ph / 2))"
}

# e2e_wait_for SECONDS CHECK: polls a screen check (each takes a screenshot,
# so less often than e2e_wait_until; E2E_SHOT_POLL seconds apart).
e2e_wait_for() { e2e_poll "${E2E_SHOT_POLL:-0.3}" "$@"; }

# e2e_settled NAME [SECONDS]: waits until two screenshots a moment apart
# are the same (an animation has ended); E2E_SETTLED is the last one.
e2e_settled() {
  local prev="" now ae end=$((SECONDS + ${2:-30}))
  while [ $SECONDS -lt $end ]; do
    now=$(e2e_shot "$1-$((SECONDS % 2))")
    if [ -n "$prev" ]; then
      ae=$(compare -metric AE -fuzz 3% "$prev" "$now" null: 2>&1 || true)
      if awk -v ae="$ae" 'BEGIN { exit !(ae + 0 == 0) }'; then
        E2E_SETTLED="$E2E_OUT/$E2E_NAME-$1.png"
        cp "$now" "$E2E_SETTLED"
        return 0
      fi
    fi
    cp "$now" "$E2E_TMP/settled-prev.png"
    prev="$E2E_TMP/settled-prev.png"
    sleep "${E2E_SHOT_POLL:-0.3}"
  done
  return 1
}

# e2e_stop_x: ends this test's X server, window manager and programs, for
# the next size or case to start afresh.
e2e_stop_x() {
  e2e_end_started
  E2E_PIDS=()
}

# e2e_ends_on_sigterm PID: SIGTERM, then the time until the program (a
# child of this shell) has ended: within half a second, with status 0. The
# shell's own wait sees the end at once; a watchdog ends a copy that hangs.
e2e_ends_on_sigterm() {
  local t0 ms watchdog
  (e2e_hold 10 "watchdog"; kill -9 "$1" 2>/dev/null) &
  watchdog=$!
  t0=$(date +%s%N)
  kill -TERM "$1"
  E2E_STATUS=0
  wait "$1" || E2E_STATUS=$?
  ms=$((($(date +%s%N) - t0) / 1000000))
  kill "$watchdog" 2>/dev/null || true
  wait "$watchdog" 2>/dev/null || true
  e2e_log "ended ${ms} ms after SIGTERM, status $E2E_STATUS"
  [ "$ms" -le 500 ] && e2e_status_is 0
}

# e2e_syslog: a socket standing in for /dev/log, named by
# BRIMVALE_LOG_SOCKET for the programs started from here on; every message
# it gets is a line in the file E2E_SYSLOG.
e2e_syslog() {
  E2E_SYSLOG=$E2E_TMP/syslog.txt
  : >"$E2E_SYSLOG"
  export BRIMVALE_LOG_SOCKET=$E2E_TMP/log.sock
  python3 - "$BRIMVALE_LOG_SOCKET" "$E2E_SYSLOG" <<'PY' &
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
s.bind(sys.argv[1])
with open(sys.argv[2], "ab", buffering=0) as out:
    while True:
        out.write(s.recv(65536).rstrip(b"\0") + b"\n")
PY
  E2E_PIDS+=($!)
  e2e_wait_until 20 test -S "$BRIMVALE_LOG_SOCKET" || { e2e_log "no log socket"; exit 1; }
}

# e2e_crash_trainers N: crashes N trainers in a row, each as soon as the
# session has started it (the caller's `trainer` prints the running one's
# pid); sets LAST to the last one killed and CRASHED to how many were.
e2e_crash_trainers() {
  local t until_s=$((SECONDS + 60))
  LAST=$(trainer)
  CRASHED=0
  while [ "$CRASHED" -lt "$1" ] && [ $SECONDS -lt $until_s ]; do
    t=$(trainer)
    if [ -n "$t" ] && { [ "$t" != "$LAST" ] || [ "$CRASHED" = 0 ]; }; then
      kill -SEGV "$t" 2>/dev/null && CRASHED=$((CRASHED + 1)) && LAST=$t
    fi
    sleep 0.05
  done
}

# e2e_rule_note_pixels FILE: pixels of exactly the colour the rule note
# writes its clause in (drawn by the program, in no picture): many when the
# note is on the screenshot, none when it is not.
E2E_CLAUSE_RGB="17,110,108"
e2e_rule_note_pixels() {
  convert "$1" -depth 8 txt:- | grep -c "($E2E_CLAUSE_RGB)\|($E2E_CLAUSE_RGB,255)" || true
}

# e2e_start_ticket W H: an X server of W x H, the trainer on it, and its
# ticket started from the start menu. E2E_LAST_PID is the trainer.
e2e_start_ticket() {
  e2e_start_x "$1" "$2"
  e2e_layout_for "$1" "$2"
  e2e_unpack_pictures TASK
  e2e_start brimvale
  e2e_wait_window Brimvale 20 || { e2e_log "no main window"; exit 1; }
  # The logo gives way to the start menu.
  e2e_wait_for 60 e2e_menu_covers_now || { e2e_log "no start menu"; exit 1; }
  e2e_keys Return
  e2e_wait_for 60 e2e_ticket_shown || { e2e_log "no ticket"; exit 1; }
}
# The start menu, a ticket's banner, or the results' title, on a fresh
# screenshot (the last two need e2e_unpack_pictures TASK FINISH first).
# (The menu's corners are not looked at: at 800x600 the program's own
# copyright line takes up much of the lower right one.)
e2e_menu_covers_now() {
  local shot pic px py
  shot=$(e2e_shot menu)
  pic=$(e2e_picture "$FOLDER" StartPic.BPF) || return 1
  read -r px py < <(e2e_centred_origin "$pic")
  e2e_patch_matches "$shot" "$pic" "$px" "$py" 20 60 $((W / 5)) $((H / 6))
}
# A screenshot named NAME, kept in SHOT for the checks that look at it.
e2e_shoot() { SHOT=$(e2e_shot "$1"); }
# The ticket's banner at the layout's top-left (OX, OY, R from the test),
# in a screenshot named NAME (default: ticket), kept in SHOT.
e2e_ticket_shown() {
  e2e_shoot "${1:-ticket}"
  e2e_patch_matches "$SHOT" "$PICS/TASK.png" "$OX" "$OY" $((OX + 2)) $((OY + 2)) "$(R 70)" "$(R 36)"
}
# The results' heading, centred, in a screenshot named NAME (default:
# results), kept in SHOT.
e2e_results_shown() {
  e2e_shoot "${1:-results}"
  local px py
  read -r px py < <(e2e_centred_origin "$PICS/FINISH.png")
  e2e_patch_matches "$SHOT" "$PICS/FINISH.png" "$px" "$py" $((OX + $(R 40))) $((OY + $(R 10))) "$(R 200)" "$(R 40)"
}

# The results' restart button, cell 1 of its strip, at its place (it comes
# a second after the results), in a screenshot named NAME (default:
# results-restart-WxH), kept in SHOT; needs e2e_unpack_pictures BtnRetry.
e2e_restart_shown() {
  e2e_shoot "${1:-results-restart-${W}x${H}}"
  local cw ch
  read -r cw ch < <(e2e_pic_size "$PICS/BtnRetry.png")
  ch=$((ch / 4))
  local x=$((OX + $(R 470))) y=$((OY + LH / 2 + $(R 191)))
  e2e_patch_matches "$SHOT" "$PICS/BtnRetry.png" $x $y $((x + cw / 4)) $((y + ch / 4)) $((cw / 2)) $((ch / 2))
}

# e2e_logo_address_dark [NAME]: the address under the logo, which fades in
# from the white page, has begun to darken (screenshot NAME, kept in SHOT);
# needs e2e_layout_for.
e2e_logo_address_dark() {
  e2e_shoot "${1:-logo-address}"
  local grey
  grey=$(convert "$SHOT" -crop "$(R 200)x$(R 24)+$((OX + $(R 310)))+$((H / 2 + $(R 84)))" +repage \
    -colorspace gray -format '%[fx:int(255 * minima)]' info:)
  [ "$grey" -lt 250 ]
}

# e2e_cpu_ticks PID...: the processor time the processes have used so far,
# in clock ticks (getconf CLK_TCK a second); an ended one counts nothing.
e2e_cpu_ticks() {
  local p sum=0 t
  for p in "$@"; do
    t=$(awk '{print $14 + $15}' "/proc/$p/stat" 2>/dev/null || echo 0)
    sum=$((sum + t))
  done
  echo "$sum"
}

# e2e_stored_order_copy: a copy of the program folder (its layouts linked)
# whose bank keeps every question's variants in stored order, so that keys
# know which variant is right; E2E_STORED_ORDER_COPY is its path.
E2E_BANK_SOURCE=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/data/questions/tickets.json
e2e_stored_order_copy() {
  local bankbuild=${BRIMVALE_BUILD_DIR:-$E2E_PROGRAM_DIR/..}/tools/bankbuild/bankbuild d
  [ -x "$bankbuild" ] || { e2e_log "bankbuild not found at $bankbuild (build the bankbuild target)"; exit 1; }
  local copy="$E2E_TMP/program"
  mkdir -p "$copy"
  cp "$E2E_PROGRAM_DIR/brimvale" "$copy/"
  for d in "$E2E_PROGRAM_DIR"/FORM.*; do ln -s "$d" "$copy/"; done
  python3 - "$E2E_BANK_SOURCE" "$E2E_TMP/tickets.json" <<'EOF'
import json, sys
d = json.load(open(sys.argv[1]))
for q in d["questions"]:
    q["AutoRotation"] = 0
json.dump(d, open(sys.argv[2], "w"), ensure_ascii=False)
EOF
  "$bankbuild" --source "$E2E_TMP/tickets.json" --out "$copy/Tickets.dbs" >/dev/null
  E2E_STORED_ORDER_COPY=$copy
}
