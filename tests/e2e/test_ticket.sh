#!/usr/bin/env bash
# A whole exam ticket at 1280x1024, once by keyboard and once by mouse, on
# the real program folder: the ticket screen appears, a text and a graphic
# question take a selection and an answer, and the tenth answer leaves the
# ticket screen for the results.
source "$(dirname "$0")/lib.sh"

W=1280
H=1024
BPFPACK="$E2E_PROGRAM_DIR/../tools/bpfpack/bpfpack"
FOLDER=FORM.D   # the layout of a 1280x1024 monitor

# Colours the ticket screen draws itself (not art): the selected variant and
# the strong phase of the frame cursor, and the right and wrong marks.
SELECTED="29,122,156"
RIGHT="71,204,201"
WRONG="241,75,105"

# count_colour FILE X Y W H "r,g,b": pixels of exactly that colour.
count_colour() {
  convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -depth 8 txt:- |
    grep -c "($6)\|($6,255)" || true
}

# The task banner, unpacked from its picture file, is on screen at the
# layout's top-left (the layout fills this monitor, so its origin is 0,0).
# Points the question buttons and the clock leave uncovered, as "r,g,b "
# each, read in one pass over the file.
banner_points() {
  local xy f=""
  for xy in "5,5" "130,4" "5,75" "140,60"; do
    f+="%[fx:int(255*p{$xy}.r)],%[fx:int(255*p{$xy}.g)],%[fx:int(255*p{$xy}.b)] "
  done
  convert "$1" -format "$f" info:
}
banner_at_place() {
  [ -n "${BANNER_WANT:-}" ] || BANNER_WANT=$(banner_points "$E2E_TMP/TASK.png")
  [ "$(banner_points "$1")" = "$BANNER_WANT" ]
}
ticket_shown() { banner_at_place "$(e2e_shot current)"; }
# colour_above NAME "X Y W H" MIN COLOUR...: a screenshot named NAME holds
# more than MIN pixels of the colours together in the area.
colour_above() {
  local shot n=0 c
  shot=$(e2e_shot "$1")
  for c in "${@:4}"; do n=$((n + $(count_colour "$shot" $2 "$c"))); done
  [ "$n" -gt "$3" ]
}
ticket_gone() { ! ticket_shown; }

start_program_and_ticket() {
  e2e_start brimvale
  PROGRAM=$E2E_LAST_PID
  e2e_wait_window Brimvale 20 || { e2e_log "no main window"; exit 1; }
  # The logo gives way to the start menu.
  e2e_wait_for 60 e2e_menu_covers_now || { e2e_log "no start menu"; exit 1; }
  "$@"      # how this run starts the ticket
  e2e_check "$RUN: the ticket screen appears with its banner in place" e2e_wait_until 60 ticket_shown
  e2e_drawn
}

stop_program() {
  kill -TERM "$PROGRAM"
  local status=timeout
  # Waited for here, in the shell that started it: a command substitution
  # runs in a subshell, which cannot collect the program's status.
  if e2e_wait_until 10 e2e_ended "$PROGRAM"; then
    status=0
    wait "$PROGRAM" || status=$?
  fi
  e2e_check "$RUN: SIGTERM ends the program with status 0 (got $status)" [ "$status" = 0 ]
}

# The variant column right of a 4:3 picture, and the band of graphic
# variants under the wide picture (design units x 1.6).
TEXT_AREA="860 190 420 640"
GRAPHIC_AREA="0 580 1280 260"

keyboard_ticket() {
  RUN=keyboard
  start_program_and_ticket e2e_key Return
  local shot before
  # Question 1: text variants beside a 4:3 picture.
  shot=$(e2e_shot keys-q1-open)
  before=$(count_colour "$shot" $TEXT_AREA "$SELECTED")
  e2e_check "$RUN: nothing is selected on question 1" [ "$before" -eq 0 ]
  e2e_keys Down Down
  e2e_check "$RUN: Down Down selects a text variant (coloured, framed)" \
    e2e_wait_for 20 colour_above keys-q1-selected "$TEXT_AREA" 200 "$SELECTED"
  e2e_keys Return
  e2e_check "$RUN: the answer shows the right variant in the right colour" \
    e2e_wait_for 20 colour_above keys-q1-answered "$TEXT_AREA" 50 "$RIGHT"
  e2e_keys Return
  # Question 2: skipped with Enter while nothing is selected.
  e2e_keys Return
  # Question 3: graphic variants.
  shot=$(e2e_shot keys-q3-open)
  before=$(count_colour "$shot" $GRAPHIC_AREA "$SELECTED")
  e2e_keys Right
  e2e_check "$RUN: Right frames the first graphic variant" \
    e2e_wait_for 20 colour_above keys-q3-selected "$GRAPHIC_AREA" $((before + 1000)) "$SELECTED"
  e2e_keys Return
  e2e_check "$RUN: the answered graphic variant is framed in the mark's colour" \
    e2e_wait_for 20 colour_above keys-q3-answered "$GRAPHIC_AREA" 1000 "$RIGHT" "$WRONG"
  e2e_keys Return
  # The rest, and question 2 when its turn comes round again: 1 and Enter.
  local n
  for n in $(seq 1 8); do
    e2e_keys 1 Return
    e2e_check "$RUN: answer $((n + 2)) leaves the ticket on screen until Continue" ticket_shown
    e2e_keys Return
  done
  e2e_check "$RUN: after the tenth answer the results replace the ticket" e2e_wait_until 60 ticket_gone
  e2e_shot keys-results >/dev/null
  stop_program
}

# Positions of a 1280x1024 layout (design units x 1.6).
click_start() { e2e_click 1012 740; }
mouse_answer_first_variant() {
  e2e_click 900 262   # a 4:3 question's first text variant (else its picture)
  e2e_click 300 612   # a wide question's first text variant (else graphic variant 2)
  e2e_click 120 700   # graphic variant 1 (else an empty spot or the picture)
  e2e_drawn
  e2e_click 640 932   # Apply
  e2e_drawn
}

mouse_ticket() {
  RUN=mouse
  start_program_and_ticket click_start
  local n
  for n in $(seq 1 10); do
    mouse_answer_first_variant
    if [ "$n" = 1 ]; then
      e2e_check "$RUN: a click and Apply answer question 1" \
        e2e_wait_for 20 colour_above mouse-q1-answered "$TEXT_AREA" 50 "$RIGHT" "$WRONG"
    fi
    if [ "$n" = 3 ]; then
      e2e_check "$RUN: a click on a graphic variant and Apply answer question 3" \
        e2e_wait_for 20 colour_above mouse-q3-answered "$GRAPHIC_AREA" 1000 "$RIGHT" "$WRONG"
    fi
    [ "$n" -lt 10 ] && e2e_check "$RUN: question $n answered, ticket still on screen" ticket_shown
    e2e_click 928 932   # Continue
    e2e_drawn
  done
  e2e_check "$RUN: Continue after the tenth answer shows the results" e2e_wait_until 60 ticket_gone
  e2e_shot mouse-results >/dev/null
  stop_program
}

[ -x "$BPFPACK" ] || { e2e_log "bpfpack not built at $BPFPACK"; exit 1; }
"$BPFPACK" unpack "$E2E_PROGRAM_DIR/$FOLDER/TASK.BPF" "$E2E_TMP/TASK.png" >/dev/null
e2e_start_x "$W" "$H"
keyboard_ticket
mouse_ticket
e2e_finish
