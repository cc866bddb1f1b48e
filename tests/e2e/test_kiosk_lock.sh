#!/usr/bin/env bash
# The key lock against a learner who wants out. Under openbox, each way out a
# window manager offers (its key and mouse bindings and the requests other
# programs send it) is tried in turn, then a minute of random modifier
# clicks, wheel turns and drags; after each the kiosk window must be
# viewable, on top of the stacking order, over the whole screen and still
# holding the keyboard and the pointer. The
# lock must also hold while the error dialog's memo shows its context menu
# and after it, and without any window manager from the first show on.
source "$(dirname "$0")/lib.sh"

PROBE=${BRIMVALE_KIOSK_PROBE:-$E2E_PROGRAM_DIR/../tests/e2e/tools/kiosk_probe}
[ -x "$PROBE" ] || { e2e_log "kiosk_probe not found at $PROBE (build the kiosk_probe target)"; exit 1; }
ERROR_TITLE="ОШИБКА ПРИ ВЫПОЛНЕНИИ ПРОГРАММЫ"

# "viewable top keyboard covers pointer" of window $1, e.g. "viewable top
# grabbed covers pointer=grabbed".
kiosk_state() {
  local map top keyboard covers screen
  map=$(xwininfo -id "$1" 2>/dev/null | awk '/Map State:/ {print $3}')
  [ "$map" = IsViewable ] && map=viewable || map="map=${map:-gone}"
  top=$(xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | awk '{print $NF}')
  if [ -n "$top" ] && [ $((top)) -eq $(($1)) ]; then top=top; else top="top=$top"; fi
  keyboard=$(probe grab)
  screen=$(xdpyinfo | awk '/dimensions:/ {print $2}')
  covers=$(xwininfo -id "$1" 2>/dev/null |
    awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2}
         END {print x "," y " " w "x" h}')
  [ "$covers" = "0,0 $screen" ] && covers=covers || covers="at=${covers// /:}"
  echo "$map $top $keyboard $covers pointer=$(probe pointer)"
}
KIOSK_HOLDS="viewable top grabbed covers pointer=grabbed"
kiosk_holds() { [ "$(kiosk_state "$1")" = "$KIOSK_HOLDS" ]; }
probe() { "$PROBE" "$1" || true; }
grabbed() { [ "$(probe grab)" = grabbed ]; }
pointer_hidden() { [ "$(probe cursor)" = hidden ]; }
pointer_shown() { [ "$(probe cursor)" = shown ]; }

KIOSK=""
KIOSK_WIN=""
start_kiosk() {
  wmctrl -s 0 2>/dev/null || true
  wmctrl -k off 2>/dev/null || true
  e2e_start brimvale
  KIOSK=$E2E_LAST_PID
  e2e_wait_window Brimvale 20 || { e2e_log "no main window"; exit 1; }
  KIOSK_WIN=$E2E_WINDOW
  e2e_wait_until 10 kiosk_holds "$KIOSK_WIN" || e2e_log "at start: $(kiosk_state "$KIOSK_WIN")"
}

# Ways out: "name|command"; $KIOSK_WIN is the kiosk window.
ESCAPES=(
  "Alt+F4|xdotool key alt+F4"
  "Alt+Tab|xdotool key alt+Tab"
  "Alt+wheel up|xdotool keydown alt click 4 keyup alt"
  "Alt+wheel down|xdotool keydown alt click 5 keyup alt"
  "Shift+Alt+wheel down (send to a desktop)|xdotool mousemove 640 400 keydown shift keydown alt click 5 keyup alt keyup shift"
  "then Alt+wheel down|xdotool keydown alt click 5 keyup alt"
  "Shift+Alt+wheel up|xdotool keydown shift keydown alt click 4 keyup alt keyup shift"
  "Ctrl+Alt+wheel down|xdotool keydown ctrl keydown alt click 5 keyup alt keyup ctrl"
  "Ctrl+Alt+wheel up|xdotool keydown ctrl keydown alt click 4 keyup alt keyup ctrl"
  "Alt+left drag (move)|xdotool mousemove 300 300 keydown alt mousedown 1 mousemove 500 450 mousemove 700 600 mouseup 1 keyup alt"
  "Alt+right drag (resize)|xdotool mousemove 900 700 keydown alt mousedown 3 mousemove 600 500 mousemove 400 300 mouseup 3 keyup alt"
  "Alt+middle click (lower)|xdotool mousemove 500 400 keydown alt click 2 keyup alt"
  "right click (the root menu)|xdotool mousemove 1000 10 click 3 sleep 0.3 key Escape"
  "Ctrl+Alt+Left|xdotool key ctrl+alt+Left"
  "Ctrl+Alt+Right|xdotool key ctrl+alt+Right"
  "Super|xdotool key super"
  "Super+D|xdotool key super+d"
  "the window manager's close|wmctrl -i -c \$KIOSK_WIN"
  "minimise|xdotool windowminimize \$KIOSK_WIN"
  "send to another desktop (request)|xdotool set_desktop_for_window \$KIOSK_WIN 1 sleep 0.5 set_desktop 2"
  "not above (request)|wmctrl -i -r \$KIOSK_WIN -b remove,above"
  "below the others (request)|wmctrl -i -r \$KIOSK_WIN -b add,below"
  "desktop switch (xdotool)|xdotool set_desktop 2"
  "desktop switch (wmctrl)|wmctrl -s 1"
  "show desktop (wmctrl)|wmctrl -k on"
)

escape_table() {
  e2e_start_x 1024 768
  # Another program's window, for Alt+Tab to go to and to stack above.
  xmessage -center "another program" >/dev/null 2>&1 &
  E2E_PIDS+=($!)
  e2e_wait_window "xmessage" 10 || true
  start_kiosk
  local row name cmd state
  for row in "${ESCAPES[@]}"; do
    name=${row%%|*}
    cmd=${row#*|}
    eval "$cmd" >/dev/null 2>&1 || true
    # The window manager has acted on the way out, and the kiosk on that.
    e2e_wm_served
    e2e_served "$KIOSK_WIN"
    e2e_wait_until 5 kiosk_holds "$KIOSK_WIN" || true
    state=$(kiosk_state "$KIOSK_WIN")
    e2e_check "$name: kiosk still running, $state" \
      eval 'e2e_running "$KIOSK" && [ "$state" = "$KIOSK_HOLDS" ]'
    if [ "${state% pointer=*}" != "${KIOSK_HOLDS% pointer=*}" ] || ! e2e_running "$KIOSK"; then
      # Out of the kiosk: a fresh one, so that each row is tried on its own
      # (a free pointer alone is no way out yet: the rows go on, as a
      # learner's would).
      kill "$KIOSK" 2>/dev/null || true
      e2e_wait_until 5 e2e_ended "$KIOSK" || kill -9 "$KIOSK" 2>/dev/null || true
      start_kiosk
    fi
  done
  e2e_shot escape-table-end >/dev/null
  random_mouse 60
  e2e_stop_x
}

# SECONDS of random mouse input with modifiers held, on the kiosk of the
# escape table: clicks of the middle and right buttons, wheel turns, and
# drags of any button (a drag ends away from where it began, so it presses
# none of the program's own buttons). A fixed seed makes a failure repeat.
random_mouse() {
  local end=$((SECONDS + $1)) next_check=$((SECONDS + 10)) actions=0 held=0 mods m b x y state
  local -a all_mods=(shift ctrl alt super)
  RANDOM=26
  read -r W H < <(xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[1], d[2]}')
  while [ $SECONDS -lt $end ]; do
    mods=()
    for m in "${all_mods[@]}"; do [ $((RANDOM % 3)) -eq 0 ] && mods+=("$m"); done
    [ ${#mods[@]} -gt 0 ] || mods=(alt)
    x=$((RANDOM % W)) y=$((RANDOM % H))
    local cmd=(mousemove $x $y)
    for m in "${mods[@]}"; do cmd+=(keydown "$m"); done
    case $((RANDOM % 4)) in
      0) cmd+=(click $((4 + RANDOM % 2))) ;;
      1) cmd+=(click $((2 + RANDOM % 2))) ;;
      *) b=$((1 + RANDOM % 3))
         cmd+=(mousedown $b mousemove $(((x + 200 + RANDOM % 300) % W)) $(((y + 200 + RANDOM % 300) % H)) mouseup $b) ;;
    esac
    for m in "${mods[@]}"; do cmd+=(keyup "$m"); done
    xdotool "${cmd[@]}" >/dev/null 2>&1 || true
    actions=$((actions + 1))
    if [ $SECONDS -ge $next_check ] || [ $SECONDS -ge $end ]; then
      next_check=$((SECONDS + 10))
      e2e_wm_served
      e2e_served "$KIOSK_WIN"
      e2e_wait_until 3 kiosk_holds "$KIOSK_WIN" || held=$((held + 1))
      [ $held -eq 0 ] || { state=$(kiosk_state "$KIOSK_WIN"); break; }
    fi
  done
  e2e_shot random-mouse-end >/dev/null
  state=${state:-$(kiosk_state "$KIOSK_WIN")}
  e2e_check "random modifier clicks, wheel and drags ($actions in ${1}s): kiosk still running, $state" \
    eval 'e2e_running "$KIOSK" && [ "$state" = "$KIOSK_HOLDS" ]'
}

# The error dialog (here: a program folder without its question bank, and
# Enter on the start menu) and its memo's context menu: the keyboard stays
# grabbed while the menu is open and after it.
dialog_menu() {
  local copy="$E2E_TMP/nobank"
  rm -rf "$copy"
  mkdir -p "$copy"
  cp -r "$E2E_PROGRAM_DIR/." "$copy/"
  rm "$copy/Tickets.dbs"
  e2e_start_x 1024 768
  "$copy/brimvale" >"$E2E_TMP/nobank.log" 2>&1 &
  E2E_PIDS+=($!)
  e2e_wait_window Brimvale 20 || { e2e_log "no main window"; exit 1; }
  # The logo shows the pointer again when it hands over to the menu.
  e2e_wait_until 15 pointer_shown || e2e_log "no pointer after the logo"
  e2e_drawn
  xdotool key Return
  e2e_check "the error dialog appears" e2e_wait_window "$ERROR_TITLE" 20
  local dialog=$E2E_WINDOW x y w h
  e2e_check "the dialog holds the keyboard ($(probe grab))" e2e_wait_until 5 grabbed
  read -r x y w h < <(e2e_geometry "$dialog")
  xdotool mousemove $((x + 120)) $((y + 50)) sleep 0.2 click 3
  e2e_drawn "$dialog"
  e2e_shot memo-menu-open >/dev/null
  e2e_check "memo menu open: keyboard grabbed ($(probe grab))" grabbed
  xdotool key Escape
  e2e_drawn "$dialog"
  e2e_check "memo menu closed, dialog still open" e2e_has_window "$ERROR_TITLE"
  e2e_check "after the memo menu: keyboard grabbed ($(probe grab))" e2e_wait_until 3 grabbed
  xdotool key Return
  e2e_check "the dialog closes" e2e_wait_until 5 e2e_no_window "$ERROR_TITLE"
  e2e_drawn
  e2e_check "after the dialog: keyboard grabbed ($(probe grab))" e2e_wait_until 3 grabbed
  e2e_stop_x
}

# A bare X session: nothing activates the window, yet the keyboard is locked
# and the pointer hidden from the first show (the logo) on, before any click.
no_window_manager() {
  e2e_start_x 1024 768 nowm
  e2e_start brimvale
  e2e_check "main window without a window manager" e2e_wait_window Brimvale 20
  e2e_wait_until 2 eval 'grabbed && pointer_hidden' || true
  e2e_shot no-window-manager >/dev/null
  e2e_check "no window manager: keyboard grabbed on the logo ($(probe grab))" grabbed
  e2e_check "no window manager: pointer hidden on the logo ($(probe cursor))" pointer_hidden
  e2e_stop_x
}

escape_table
dialog_menu
no_window_manager
e2e_finish
