#!/usr/bin/env bash
# The review of a ticket, at the smallest layout and at 1280x1024: a ticket
# played by keys with two wrong answers (a 4:3 question and a graphic one),
# each showing its rule; on the results screen Space opens the first mistake
# looking as the ticket showed it once judged, Enter the next, Escape the
# results as they were; a click on a row of the table opens that question;
# Enter then still opens the restart panel. The program runs from a copy of
# the program folder whose bank keeps every question's variants in stored
# order, so that the keys know which variant is right.
source "$(dirname "$0")/lib.sh"

SOURCE=$E2E_BANK_SOURCE
e2e_stored_order_copy
COPY=$E2E_STORED_ORDER_COPY
# The right variant of each question, in stored order.
RIGHTS=($(python3 -c 'import json,sys; print(" ".join(str(q["RightAnswer"]) for q in json.load(open(sys.argv[1]))["questions"]))' "$SOURCE"))
E2E_PROGRAM_DIR=$COPY

note_on() { [ "$(e2e_rule_note_pixels "$1")" -gt 40 ]; }
note_shown() { note_on "$(e2e_shot "$1")"; }

# same_region A B X Y W H: the two screenshots show the same W x H patch at
# (X, Y): at most 1 % of its pixels differ by more than a small fuzz.
same_region() {
  local a="$E2E_TMP/same-a.png" b="$E2E_TMP/same-b.png" ae
  convert "$1" -crop "${5}x${6}+${3}+${4}" +repage "$a"
  convert "$2" -crop "${5}x${6}+${3}+${4}" +repage "$b"
  ae=$(compare -metric AE -fuzz 3% "$a" "$b" null: 2>&1 || true)
  awk -v ae="$ae" -v lim=$(($5 * $6 / 100)) 'BEGIN { exit !(ae + 0 <= lim) }'
}
same_screen() { same_region "$1" "$2" 0 0 "$W" "$H"; }
# Below the banner: the question, its picture, the variants, the bottom
# panel (the banner differs: the clock, the review's title).
as_judged() { same_region "$1" "$(e2e_shot "$2")" 0 $((OY + $(R 52))) "$W" $((LH - $(R 52))); }
# The graphic variants and the bottom panel (the ticket laid the learner's
# way over the scene, the review the right one).
variants_as_judged() { same_region "$1" "$(e2e_shot "$2")" 0 $((OY + $(R 366))) "$W" $((LH - $(R 366))); }
screen_is() { same_screen "$1" "$(e2e_shot "$2")"; }
screen_is_not() { ! same_screen "$1" "$(e2e_shot "$2")"; }

one_size() {
  local run="${1}x${2}"
  e2e_layout_for "$1" "$2"
  e2e_start_ticket "$W" "$H"
  local program=$E2E_LAST_PID

  # Question 1 (4:3) and question 3 (graphic) wrong, each with its rule.
  e2e_keys 1 Return
  e2e_check "$run: a wrong answer to a 4:3 question shows its rule" e2e_wait_for 10 note_shown "$run-ticket-1"
  local judged1="$E2E_OUT/$E2E_NAME-$run-ticket-1.png"
  e2e_keys Return
  e2e_keys "${RIGHTS[1]}" Return Return
  e2e_keys 1 Return
  e2e_check "$run: a wrong answer to a graphic question shows its rule" e2e_wait_for 10 note_shown "$run-ticket-3"
  local judged3="$E2E_OUT/$E2E_NAME-$run-ticket-3.png"
  e2e_keys Return
  local n
  for n in 3 4 5 6 7 8 9; do e2e_keys "${RIGHTS[$n]}" Return Return; done
  # The results, and their restart button a second later.
  e2e_unpack_pictures FINISH BtnRetry
  e2e_wait_for 60 e2e_results_shown || e2e_log "$run: no results"
  e2e_wait_for 20 e2e_restart_shown "$run-restart" || e2e_log "$run: no restart button"
  e2e_settled "$run-results" 60 || e2e_log "$run: the results did not settle"
  local results=$E2E_SETTLED

  e2e_keys space
  e2e_check "$run: Space opens the first mistake as the ticket judged it, with its rule" \
    e2e_wait_for 10 as_judged "$judged1" "$run-review-1"
  e2e_check "$run: the review shows the rule" note_on "$E2E_OUT/$E2E_NAME-$run-review-1.png"
  e2e_keys Return
  e2e_check "$run: Enter goes on to the next mistake, its variants marked as judged" \
    e2e_wait_for 10 variants_as_judged "$judged3" "$run-review-3"
  e2e_check "$run: with its rule" note_on "$E2E_OUT/$E2E_NAME-$run-review-3.png"
  local review3="$E2E_OUT/$E2E_NAME-$run-review-3.png"
  e2e_keys Escape
  e2e_check "$run: Escape shows the results as they were" e2e_wait_for 10 screen_is "$results" "$run-back"

  # Row 3 of the table, by the mouse.
  e2e_click $((OX + $(R 200))) $((H / 2 - $(R 169) + 2 * $(R 33) + $(R 8)))
  e2e_check "$run: a click on row 3 opens question 3" e2e_wait_for 10 screen_is "$review3" "$run-row-3"
  e2e_keys Escape
  e2e_check "$run: Escape again shows the results as they were" e2e_wait_for 10 screen_is "$results" "$run-back-2"

  # The restart panel is as it was.
  e2e_keys Return
  e2e_check "$run: Enter opens the restart panel" e2e_wait_for 10 screen_is_not "$results" "$run-panel"
  e2e_keys Escape
  e2e_check "$run: Escape closes it" e2e_wait_for 10 screen_is "$results" "$run-panel-closed"

  kill -TERM "$program"
  e2e_wait_until 10 e2e_ended "$program" || true
  e2e_stop_x
}

one_size 800 600
one_size 1280 1024
e2e_finish
