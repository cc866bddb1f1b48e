#!/usr/bin/env bash
# The key lock against a learner who wants out. Under openbox, each way out a
# window manager offers (its key and mouse bindings and the requests other
# programs send it) is tried in turn; after each the kiosk window must be
# viewable, on top of the stacking order and still holding the keyboard. The
# lock must also hold while the error dialog's memo shows its context menu
# and after it, and without any window manager from the first show on.
source "$(dirname "$0")/lib.sh"

PROBE=${BRIMVALE_KIOSK_PROBE:-$E2E_PROGRAM_DIR/../tests/e2e/tools/kiosk_probe}
[ -x "$PROBE" ] || { e2e_log "kiosk_probe not found at $PROBE (build the kiosk_probe target)"; exit 1; }
ERROR_TITLE="ОШИБКА ПРИ ВЫПОЛНЕНИИ ПРОГРАММЫ"

# "viewable top keyboard" of window $1, e.g. "viewable top grabbed".
kiosk_state() {
  local map top keyboard
  map=$(xwininfo -id "$1" 2>/dev/null | awk '/Map State:/ {print $3}')
  [ "$map" = IsViewable ] && map=viewable || map="map=${map:-gone}"
  top=$(xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | awk '{print $NF}')
  if [ -n "$top" ] && [ $((top)) -eq $(($1)) ]; then top=top; else top="top=$top"; fi
  keyboard=$(probe grab)
  echo "$map $top $keyboard"
}
kiosk_holds() { [ "$(kiosk_state "$1")" = "viewable top grabbed" ]; }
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
  "Ctrl+Alt+Left|xdotool key ctrl+alt+Left"
  "Ctrl+Alt+Right|xdotool key ctrl+alt+Right"
  "Super|xdotool key super"
  "Super+D|xdotool key super+d"
  "the window manager's close|wmctrl -i -c \$KIOSK_WIN"
  "minimise|xdotool windowminimize \$KIOSK_WIN"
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
    sleep 1 # the window manager acts on its own time
    e2e_wait_until 5 kiosk_holds "$KIOSK_WIN" || true
    state=$(kiosk_state "$KIOSK_WIN")
    e2e_check "$name: kiosk still running, $state" \
      eval 'e2e_running "$KIOSK" && [ "$state" = "viewable top grabbed" ]'
    if [ "$state" != "viewable top grabbed" ] || ! e2e_running "$KIOSK"; then
      # Out of the kiosk: a fresh one, so that each row is tried on its own.
      kill "$KIOSK" 2>/dev/null || true
      e2e_wait_until 5 e2e_ended "$KIOSK" || kill -9 "$KIOSK" 2>/dev/null || true
      start_kiosk
    fi
  done
  e2e_shot escape-table-end >/dev/null
  e2e_stop_x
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
  sleep 0.5
  xdotool key Return
  e2e_check "the error dialog appears" e2e_wait_window "$ERROR_TITLE" 20
  local dialog=$E2E_WINDOW x y w h
  e2e_check "the dialog holds the keyboard ($(probe grab))" e2e_wait_until 5 grabbed
  read -r x y w h < <(e2e_geometry "$dialog")
  xdotool mousemove $((x + 120)) $((y + 50)) sleep 0.2 click 3
  sleep 0.8
  e2e_shot memo-menu-open >/dev/null
  e2e_check "memo menu open: keyboard grabbed ($(probe grab))" grabbed
  xdotool key Escape
  sleep 1
  e2e_check "memo menu closed, dialog still open" e2e_has_window "$ERROR_TITLE"
  e2e_check "after the memo menu: keyboard grabbed ($(probe grab))" e2e_wait_until 3 grabbed
  xdotool key Return
  e2e_check "the dialog closes" e2e_wait_until 5 e2e_no_window "$ERROR_TITLE"
  sleep 0.5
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
