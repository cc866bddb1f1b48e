#!/usr/bin/env bash
# The rule after a wrong answer, on the real program folder at the smallest
# layout and at 1280x1024: a right answer shows no note; a wrong answer to
# a 4:3 question and to a graphic one shows the clause and the explanation
# over the question picture; Continue takes the note away.
source "$(dirname "$0")/lib.sh"

# The right variant's mark (drawn by the ticket, not art).
RIGHT="71,204,201"

note_shown() { [ "$(e2e_rule_note_pixels "$(e2e_shot "$1")")" -gt 40 ]; }
no_note() { [ "$(e2e_rule_note_pixels "$(e2e_shot "$1")")" -eq 0 ]; }
right_marked() {
  [ "$(convert "$(e2e_shot "$1")" -depth 8 txt:- | grep -c "($RIGHT)\|($RIGHT,255)" || true)" -gt 50 ]
}
one_size() {
  local w=$1 h=$2 run="${1}x${2}"
  e2e_start_ticket "$w" "$h"
  local program=$E2E_LAST_PID
  # Question 1 (4:3, variants in stored order): the third is right.
  e2e_keys 3 Return
  e2e_check "$run: question 1 answered right" e2e_wait_for 10 right_marked "$run-right"
  e2e_check "$run: a right answer shows no note" no_note "$run-right"
  e2e_keys Return   # Continue
  e2e_keys Return   # question 2 skipped
  # Question 3 (graphic): the first picture is wrong.
  e2e_keys Right Return
  e2e_check "$run: a wrong graphic answer shows the rule over the picture" \
    e2e_wait_for 10 note_shown "$run-wrong-graphic"
  e2e_keys Return   # Continue
  e2e_check "$run: Continue takes the note away" e2e_wait_for 10 no_note "$run-continued"
  # A new ticket; question 1 answered wrong.
  e2e_keys Escape
  e2e_wait_for 60 e2e_menu_covers_now || e2e_log "$run: no start menu after Escape"
  e2e_keys Return
  e2e_wait_for 60 e2e_ticket_shown || e2e_log "$run: no second ticket"
  e2e_keys 1 Return
  e2e_check "$run: a wrong 4:3 answer shows the rule over the picture" e2e_wait_for 10 note_shown "$run-wrong-43"
  kill -TERM "$program"
  e2e_wait_until 10 e2e_ended "$program" || true
  e2e_stop_x
}

one_size 800 600
one_size 1280 1024
e2e_finish
