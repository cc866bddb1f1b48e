#!/usr/bin/env bash
# The two programs' dialogs as the window manager has them: what it lets
# the user do with them, where their whole frame stands, and that its own
# minimise and maximise requests leave them on screen.
source "$(dirname "$0")/lib.sh"

e2e_start_x 1024 768

# "X Y W H" of a window's client area on the screen (xdotool counts the
# frame's offset twice).
client_geometry() {
  xwininfo -id "$1" | awk -F: '/Absolute upper-left X/ {x = $2} /Absolute upper-left Y/ {y = $2}
    /^ *Width/ {w = $2} /^ *Height/ {h = $2} END {print x + 0, y + 0, w + 0, h + 0}'
}
# "X Y W H" of a window's whole frame: the client area and the frame
# extents the window manager put around it.
frame_geometry() {
  local x y w h ext l r t b
  read -r x y w h <<<"$(client_geometry "$1")"
  ext=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')
  IFS=, read -r l r t b <<<"${ext:-0,0,0,0}"
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}
allowed() { xprop -id "$1" _NET_WM_ALLOWED_ACTIONS; }
# lists ACTIONS ACTION / lacks ACTIONS ACTION
lists() { grep -q "$2" <<<"$1"; }
lacks() { ! lists "$@"; }
viewable() { xwininfo -id "$1" | grep -q 'IsViewable'; }
not_viewable() { ! viewable "$1"; }
# within_one A B: the two numbers differ by at most 1.
within_one() { [ $(($1 - $2)) -ge -1 ] && [ $(($1 - $2)) -le 1 ]; }

# centred_on WINDOW "X Y W H": the frame's left is X + W div 2 - frame
# width div 2, and the same for the top, give or take a pixel.
centred_on() {
  local fx fy fw fh ax ay aw ah
  read -r fx fy fw fh <<<"$(frame_geometry "$1")"
  read -r ax ay aw ah <<<"$2"
  e2e_log "frame $fx $fy $fw $fh on $ax $ay $aw $ah"
  within_one "$fx" $((ax + aw / 2 - fw / 2)) && within_one "$fy" $((ay + ah / 2 - fh / 2))
}

# The window manager's own ways to minimise and maximise a window.
REQUESTS=(
  "xdotool windowminimize"
  "wmctrl -b add,hidden -i -r"
  "wmctrl -b add,maximized_vert,maximized_horz -i -r"
)

# check_dialog NAME WINDOW "AREA" CLOSE: CLOSE is whether the window
# manager may close it (a close button) or not (no title-bar button).
check_dialog() {
  local name=$1 win=$2 area=$3 close=$4 actions before request
  actions=$(allowed "$win")
  e2e_log "$name: $actions; $(xprop -id "$win" _NET_FRAME_EXTENTS)"
  e2e_check "$name cannot be minimised" lacks "$actions" _NET_WM_ACTION_MINIMIZE
  e2e_check "$name cannot be maximised" lacks "$actions" _NET_WM_ACTION_MAXIMIZE
  if [ "$close" = close ]; then
    e2e_check "$name has its close button" lists "$actions" _NET_WM_ACTION_CLOSE
  else
    e2e_check "$name has no title-bar button" lacks "$actions" _NET_WM_ACTION_CLOSE
  fi
  e2e_check "$name's frame is centred" centred_on "$win" "$area"
  e2e_shot "$name" >/dev/null
  before=$(frame_geometry "$win")
  for request in "${REQUESTS[@]}"; do
    $request "$win" 2>/dev/null || true
    # It may go for a moment, but must come back at once.
    if e2e_wait_until 1 not_viewable "$win"; then e2e_log "$name went away after: $request"; fi
    e2e_check "$name stays on screen after: $request" e2e_wait_until 2 viewable "$win"
    e2e_check "$name keeps its place and size after: $request" [ "$(frame_geometry "$win")" = "$before" ]
  done
}

# soundsetup: centred on the screen.
e2e_start soundsetup
SETUP_PID=$E2E_LAST_PID
e2e_check "soundsetup opens" e2e_wait_window "Настройка звуковых сигналов" 15
check_dialog soundsetup "$E2E_WINDOW" "0 0 1024 768" close
kill "$SETUP_PID" 2>/dev/null || true

# brimvale's error dialog at start, from a program folder that lacks a
# picture: centred on the main window.
cp -r "$E2E_PROGRAM_DIR" "$E2E_TMP/program"
rm -f "$E2E_TMP"/program/FORM.*/PanelQuit.BPF
E2E_PROGRAM_DIR="$E2E_TMP/program" e2e_start brimvale
e2e_check "the error dialog opens" e2e_wait_window "ОШИБКА ПРИ ВЫПОЛНЕНИИ ПРОГРАММЫ" 20
MAIN=$(xdotool search --class '^TFormMain$' | head -1)
check_dialog error-dialog "$E2E_WINDOW" "$(client_geometry "$MAIN")" none
e2e_shot error-dialog-title >/dev/null

# The same start twenty times at 1920x1080: each report of each run is
# centred on the screen, which the main window covers, also when it comes
# before the main window's place is known.
e2e_stop_x
e2e_start_x 1920 1080
ERROR_TITLE="ОШИБКА ПРИ ВЫПОЛНЕНИИ ПРОГРАММЫ"
off_centre=()
for n in $(seq 20); do
  E2E_PROGRAM_DIR="$E2E_TMP/program" e2e_start brimvale
  pid=$E2E_LAST_PID
  reports=0
  while e2e_wait_window "$ERROR_TITLE" $([ $reports = 0 ] && echo 20 || echo 2); do
    reports=$((reports + 1))
    # Placed by the window manager and drawn by the program.
    e2e_wm_served
    e2e_drawn "$E2E_WINDOW"
    centred_on "$E2E_WINDOW" "0 0 1920 1080" || off_centre+=("run $n report $reports")
    xdotool key Return
    e2e_wait_until 3 not_viewable "$E2E_WINDOW" 2>/dev/null || true
    [ $reports -lt 5 ] || break
  done
  [ $reports -ge 1 ] || off_centre+=("run $n: no report")
  kill -TERM "$pid" 2>/dev/null || true
  e2e_wait_exit "$pid" 5
  e2e_wait_until 5 e2e_no_window Brimvale || true
done
e2e_log "reports off the centre: ${off_centre[*]:-none}"
e2e_check "20 starts at 1920x1080: every report centred on the screen" [ ${#off_centre[@]} -eq 0 ]
e2e_finish
