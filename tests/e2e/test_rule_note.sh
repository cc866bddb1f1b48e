#!/usr/bin/env bash
# The rule after a wrong answer, on the real program folder at the smallest
# layout and at 1280x1024: a right answer shows no note; a wrong answer to
# a 4:3 question and to a graphic one shows the clause and the explanation
# over the question picture; Continue takes the note away.
source "$(dirname "$0")/lib.sh"

# The colour the note writes the clause in, and the right variant's mark
# (the ticket draws both, not art).
CLAUSE="17,110,108"
RIGHT="71,204,201"

# clause_pixels FILE: pixels of exactly the clause's colour on the screen.
clause_pixels() {
  convert "$1" -depth 8 txt:- | grep -c "($CLAUSE)\|($CLAUSE,255)" || true
}
note_shown() { [ "$(clause_pixels "$(e2e_shot "$1")")" -gt 40 ]; }
no_note() { [ "$(clause_pixels "$(e2e_shot "$1")")" -eq 0 ]; }
right_marked() {
  [ "$(convert "$(e2e_shot "$1")" -depth 8 txt:- | grep -c "($RIGHT)\|($RIGHT,255)" || true)" -gt 50 ]
}
# key KEY...: one key at a time, with time for a loaded machine to follow.
key() {
  local k
  for k in "$@"; do
    e2e_key "$k"
    sleep 0.7
  done
}

one_size() {
  local w=$1 h=$2 run="${1}x${2}"
  e2e_start_x "$w" "$h"
  e2e_start brimvale
  local program=$E2E_LAST_PID
  e2e_wait_window Brimvale 20 || { e2e_log "no main window"; exit 1; }
  sleep 5   # the logo gives way to the start menu
  key Return
  sleep 4
  # Question 1 (4:3, variants in stored order): the third is right.
  key 3 Return
  e2e_check "$run: question 1 answered right" e2e_wait_for 10 right_marked "$run-right"
  e2e_check "$run: a right answer shows no note" no_note "$run-right"
  key Return   # Continue
  key Return   # question 2 skipped
  # Question 3 (graphic): the first picture is wrong.
  key Right Return
  e2e_check "$run: a wrong graphic answer shows the rule over the picture" \
    e2e_wait_for 10 note_shown "$run-wrong-graphic"
  key Return   # Continue
  e2e_check "$run: Continue takes the note away" e2e_wait_for 10 no_note "$run-continued"
  # A new ticket; question 1 answered wrong.
  key Escape
  sleep 1
  key Return
  sleep 4
  key 1 Return
  e2e_check "$run: a wrong 4:3 answer shows the rule over the picture" e2e_wait_for 10 note_shown "$run-wrong-43"
  kill -TERM "$program"
  e2e_wait_until 10 e2e_ended "$program" || true
  e2e_stop_x
}

one_size 800 600
one_size 1280 1024
e2e_finish
