# End-to-end harness: a private Xvfb of a given size with openbox, the real
# program folder, xdotool to drive it and ImageMagick to look at it.
# Source it from a test script; everything started is stopped on exit.
set -euo pipefail

E2E_PROGRAM_DIR=${BRIMVALE_PROGRAM_DIR:?BRIMVALE_PROGRAM_DIR must point at the program folder}
E2E_OUT=${BRIMVALE_E2E_OUT:-/tmp/brimvale-e2e}
E2E_NAME=$(basename "${BASH_SOURCE[1]}" .sh)
E2E_TMP=$(mktemp -d)
E2E_PIDS=()
E2E_FAILS=0
E2E_CHECKS=0
mkdir -p "$E2E_OUT"

e2e_cleanup() {
  local p
  for p in "${E2E_PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  sleep 0.2
  for p in "${E2E_PIDS[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

e2e_log() { echo "[$E2E_NAME] $*"; }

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

# e2e_wait_until SECONDS command...: polls every 0.1 s.
e2e_wait_until() {
  local limit=$1; shift
  local end=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -ge $end ] && return 1
    sleep 0.1
  done
}

# e2e_start_x WIDTH HEIGHT [nowm]: a fresh X server with a window manager
# (none with nowm, as in a bare kiosk session), and a fresh settings folder
# for the programs.
e2e_start_x() {
  local w=$1 h=$2 wm=${3:-openbox} n
  for n in $(seq $((100 + RANDOM % 400)) 600); do
    [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || break
  done
  Xvfb :$n -screen 0 "${w}x${h}x24" -nolisten tcp -noreset >"$E2E_TMP/xvfb.log" 2>&1 &
  E2E_PIDS+=($!)
  export DISPLAY=:$n
  e2e_wait_until 10 xdpyinfo >/dev/null 2>&1 || { e2e_log "Xvfb did not start"; cat "$E2E_TMP/xvfb.log"; exit 1; }
  mkdir -p "$E2E_TMP/config"
  export XDG_CONFIG_HOME="$E2E_TMP/config"
  if [ "$wm" = nowm ]; then
    e2e_log "X server $DISPLAY at ${w}x${h}, no window manager"
    return
  fi
  openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
  E2E_PIDS+=($!)
  e2e_wait_until 10 e2e_wm_running || { e2e_log "openbox did not start"; exit 1; }
  e2e_log "X server $DISPLAY at ${w}x${h}"
}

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

e2e_running() { kill -0 "$1" 2>/dev/null; }
e2e_ended() { ! kill -0 "$1" 2>/dev/null; }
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

e2e_key() { xdotool key --delay 80 "$@"; }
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
