#!/usr/bin/env bash
# The whole exam loop as a learner meets it: logo, start menu, ticket,
# results, back to the menu for a new ticket, and out only through the quit
# confirmation. At each screen a screenshot is checked for that screen's own
# picture at its place (compared with the picture file, unpacked). Also: a
# press dragged off the start button starts nothing, and a program folder
# without its question bank says so and stays on the menu.
source "$(dirname "$0")/lib.sh"

command -v xclip >/dev/null || { e2e_log "xclip missing (scripts/install-deps.sh)"; exit 1; }

ERROR_TITLE="ОШИБКА ПРИ ВЫПОЛНЕНИИ ПРОГРАММЫ"

# The program's exit status, waited for here in this shell (a child's
# status cannot be collected from a command substitution, and an ended child
# stays a zombie until it is collected). Sets STATUS ("timeout" when it runs
# on).
collect_status() {
  STATUS=timeout
  e2e_wait_until "$2" e2e_ended "$1" || return 0
  STATUS=0
  wait "$1" 2>/dev/null || STATUS=$?
}
ended_with_zero() {
  collect_status "$1" 10
  e2e_log "exit status: $STATUS"
  [ "$STATUS" = 0 ]
}

# One check per screen, each on a fresh screenshot.
SHOT=""
logo_shown() {
  e2e_shoot "logo-${W}x${H}"
  local px py pw ph
  read -r px py < <(e2e_centred_origin "$PICS/LOGO.png")
  read -r pw ph < <(e2e_pic_size "$PICS/LOGO.png")
  [ "$(e2e_pixel "$SHOT" 5 5)" = "255,255,255" ] &&
    e2e_patch_matches "$SHOT" "$PICS/LOGO.png" "$px" "$py" $((px + pw / 4)) $((py + ph / 8)) $((pw / 2)) $((ph / 3)) white
}
menu_shown() {
  e2e_shoot "${1:-menu}-${W}x${H}"
  local px py
  read -r px py < <(e2e_centred_origin "$PICS/StartPic.png")
  e2e_patch_matches "$SHOT" "$PICS/StartPic.png" "$px" "$py" 20 60 $((W / 5)) $((H / 6))
}
START_X=0 START_Y=0
quit_panel_shown() {
  e2e_shoot "quit-panel-${W}x${H}"
  local pw ph
  read -r pw ph < <(e2e_pic_size "$PICS/PanelQuit.png")
  ph=$((ph / 2)) # strip of two cells: the panel is cell 1
  local x=$((START_X - $(R 36))) y=$((START_Y - $(R 48)))
  e2e_patch_matches "$SHOT" "$PICS/PanelQuit.png" $x $y $((x + pw / 8)) $((y + ph / 12)) $((pw * 3 / 4)) $((ph / 4))
}
ticket_shown() { e2e_ticket_shown "${1:-ticket}-${W}x${H}"; }
results_shown() { e2e_results_shown "results-${W}x${H}"; }


# Ten answers by keyboard: select variant 1, apply, go on.
answer_ticket() {
  local i
  for i in $(seq 1 10); do e2e_keys 1 Return Return; done
}

loop_at() {
  local mouse=${3:-}
  e2e_layout_for "$1" "$2"
  e2e_unpack_pictures LOGO StartPic PanelQuit TASK FINISH BtnRetry
  START_X=$((OX + $(R 533)))
  START_Y=$((OY + LH / 2 + $(R 114)))
  e2e_start_x "$W" "$H"
  e2e_start brimvale
  local pid=$E2E_LAST_PID
  e2e_check "main window at ${W}x${H}" e2e_wait_window Brimvale 20
  local shown_at
  shown_at=$(date +%s%N)
  # The logo holds for two seconds after its fade: a busy machine may show
  # it late, but it cannot skip it.
  e2e_check "logo: white page, logo centred" e2e_wait_for 30 logo_shown
  e2e_check "menu follows the logo" e2e_wait_for 30 menu_shown
  local logo_ms=$((($(date +%s%N) - shown_at) / 1000000))
  e2e_log "menu seen ${logo_ms} ms after the window"
  e2e_check "the logo stays about three seconds" [ "$logo_ms" -ge 2800 ]

  e2e_key Escape
  e2e_check "Esc opens the quit panel over the start button" e2e_wait_for 30 quit_panel_shown
  e2e_keys Escape

  e2e_key Return
  e2e_check "Enter starts a ticket" e2e_wait_for 30 ticket_shown
  answer_ticket
  # The win signal plays before the results show; on a busy machine that
  # takes several seconds.
  e2e_check "ten answers show the results" e2e_wait_for 30 results_shown
  e2e_check "the restart button comes after a second" e2e_wait_for 4 e2e_restart_shown
  e2e_keys Return
  e2e_key Return
  e2e_check "Yes on the retry panel returns to the menu" e2e_wait_for 30 menu_shown menu-again

  if [ "$mouse" = mouse ]; then
    # Pressed on the start button, dragged off, released: nothing starts.
    xdotool mousemove $((START_X + $(R 60))) $((START_Y + $(R 20))) sleep 0.3 mousedown 1 sleep 0.3 \
      mousemove $((W / 4)) $((H / 4)) sleep 0.3 mouseup 1
    e2e_hold 4.5 "longer than the start signal before a ticket shows"
    e2e_check "a press dragged off the start button starts nothing" menu_shown menu-after-drag
    e2e_click $((START_X + $(R 60))) $((START_Y + $(R 20)))
    e2e_check "a click on the start button starts a second ticket" e2e_wait_for 30 ticket_shown ticket-again
    e2e_key Escape
    e2e_check "Esc leaves the ticket for the menu" e2e_wait_for 30 menu_shown menu-after-ticket
    e2e_click $((W - 10)) 10
    e2e_check "the close button opens the quit panel" e2e_wait_for 30 quit_panel_shown
    e2e_click $((START_X - $(R 36) + $(R 60))) $((START_Y - $(R 48) + $(R 66) + $(R 10)))
  else
    e2e_key Return
    e2e_check "Enter starts a second ticket" e2e_wait_for 30 ticket_shown ticket-again
    e2e_key Escape
    e2e_check "Esc leaves the ticket for the menu" e2e_wait_for 30 menu_shown menu-after-ticket
    e2e_key Escape
    e2e_check "Esc opens the quit panel" e2e_wait_for 30 quit_panel_shown
    e2e_key Return
  fi
  e2e_check "Yes on the quit panel ends the program with status 0" ended_with_zero "$pid"
  e2e_stop_x
}

clipboard_holds() { xclip -o -selection clipboard 2>/dev/null | grep -q "$1"; }

# A program folder without Tickets.dbs: starting a ticket reports the bank
# in the error dialog, and the menu stays.
missing_bank_at() {
  e2e_layout_for "$1" "$2"
  e2e_unpack_pictures LOGO StartPic PanelQuit TASK FINISH BtnRetry
  local copy="$E2E_TMP/nobank"
  rm -rf "$copy"
  mkdir -p "$copy"
  cp -r "$E2E_PROGRAM_DIR/brimvale" "$E2E_PROGRAM_DIR/$FOLDER" "$copy/"
  e2e_start_x "$W" "$H"
  "$copy/brimvale" >"$E2E_TMP/nobank.log" 2>&1 &
  local pid=$!
  E2E_PIDS+=($pid)
  e2e_check "main window without a bank" e2e_wait_window Brimvale 20
  e2e_check "menu follows the logo" e2e_wait_for 30 menu_shown menu-nobank
  e2e_key Return
  e2e_check "the error dialog appears" e2e_wait_window "$ERROR_TITLE" 10
  e2e_drawn "$E2E_WINDOW"
  e2e_shot "missing-bank-${W}x${H}" >/dev/null
  e2e_key c
  e2e_check "it names the question bank" e2e_wait_until 10 clipboard_holds "Ошибка чтения файла: Tickets.dbs"
  e2e_key Return
  e2e_check "the dialog closes" e2e_wait_until 5 e2e_no_window "$ERROR_TITLE"
  e2e_drawn
  e2e_check "the program keeps running" e2e_running "$pid"
  e2e_check "the menu stays, no empty ticket" menu_shown menu-after-error
  e2e_keys Escape
  e2e_key Return
  e2e_check "and quits through its confirmation with status 0" ended_with_zero "$pid"
  e2e_stop_x
}

loop_at 800 600
loop_at 1024 768 mouse
loop_at 1280 1024
# The 1200x900 layout, and the largest layout centred on a wide monitor.
loop_at 1280 960
loop_at 1920 1080
missing_bank_at 1024 768
e2e_finish
