#!/usr/bin/env bash
# A held Enter or Escape acts once, as the learner holds it on a real
# keyboard: key down, a pause of well over a second (the X server repeats
# the key meanwhile), key up. Checked on screen during the hold and after:
# Escape on the menu opens the quit panel and leaves it open; Enter on a
# question with a selection answers it and stays on its feedback; Enter on
# the results opens the retry panel and does not confirm it.
source "$(dirname "$0")/lib.sh"

BPFPACK=${BRIMVALE_BPFPACK:-$E2E_PROGRAM_DIR/../tools/bpfpack/bpfpack}
[ -x "$BPFPACK" ] || { e2e_log "bpfpack not found at $BPFPACK (build the bpfpack target)"; exit 1; }

# A 1280x1024 monitor: layout D fills it (origin 0,0, 1.6 pixels a unit).
W=1280 H=1024
PICS="$E2E_TMP/pics"
mkdir -p "$PICS"
e2e_layout_for "$W" "$H"
for n in StartPic PanelQuit TASK PANELRETRY FINISH BtnRetry; do
  "$BPFPACK" unpack "$E2E_PROGRAM_DIR/FORM.D/$n.BPF" "$PICS/$n.png" >/dev/null ||
    { e2e_log "cannot unpack FORM.D/$n.BPF"; exit 1; }
done
e2e_pic_size() { identify -format '%w %h\n' "$1"; }

# e2e_patch_matches SHOT PICTURE PX PY SX SY W H: the screenshot's W x H patch at
# (SX, SY) shows the picture placed at (PX, PY); at most 5 % of the pixels
# may differ by more than a small fuzz.
e2e_patch_matches() {
  local shot=$1 pic=$2 px=$3 py=$4 sx=$5 sy=$6 w=$7 h=$8
  local a="$E2E_TMP/patch-a.png" b="$E2E_TMP/patch-b.png" ae
  convert "$shot" -crop "${w}x${h}+${sx}+${sy}" +repage "$a"
  convert "$pic" -background black -flatten -crop "${w}x${h}+$((sx - px))+$((sy - py))" +repage "$b"
  ae=$(compare -metric AE -fuzz 12% "$a" "$b" null: 2>&1 || true)
  awk -v ae="$ae" -v lim=$((w * h / 20)) 'BEGIN { exit !(ae + 0 <= lim) }'
}
centred() {
  local pw ph
  read -r pw ph < <(e2e_pic_size "$1")
  echo "$((W / 2 - pw / 2)) $((H / 2 - ph / 2))"
}

SHOT=""
menu_shown() {
  local px py
  read -r px py < <(centred "$PICS/StartPic.png")
  e2e_patch_matches "$SHOT" "$PICS/StartPic.png" "$px" "$py" 20 60 $((W / 5)) $((H / 6))
}
# The quit panel (cell 1 of a two-cell strip) over the start button's place.
quit_panel_shown() {
  local pw ph x=795 y=617
  read -r pw ph < <(e2e_pic_size "$PICS/PanelQuit.png")
  e2e_patch_matches "$SHOT" "$PICS/PanelQuit.png" $x $y $((x + pw / 8)) $((y + ph / 24)) $((pw * 3 / 4)) $((ph / 8))
}
# The ticket's banner at the layout's top-left.
ticket_shown() { e2e_patch_matches "$SHOT" "$PICS/TASK.png" 0 0 2 2 112 58; }
# The answer's feedback on question 1: the right variant in the mark colour.
feedback_shown() {
  local n
  n=$(convert "$SHOT" -crop 420x640+860+190 +repage -depth 8 txt:- | grep -c '(71,204,201)\|(71,204,201,255)' || true)
  [ "$n" -gt 50 ]
}
results_shown() {
  local px py
  read -r px py < <(centred "$PICS/FINISH.png")
  e2e_patch_matches "$SHOT" "$PICS/FINISH.png" "$px" "$py" 64 16 320 64
}
# The retry panel's top, above its Yes and No choices.
retry_panel_shown() {
  local pw x=781 y=699
  read -r pw _ < <(e2e_pic_size "$PICS/PANELRETRY.png")
  e2e_patch_matches "$SHOT" "$PICS/PANELRETRY.png" $x $y $((x + pw / 8)) $((y + 8)) $((pw * 3 / 4)) 80
}

on_menu_with_quit_panel() { menu_shown && quit_panel_shown; }
on_question_with_feedback() { feedback_shown; }
on_results_with_retry_panel() { results_shown && retry_panel_shown; }

# shown NAME CHECK: CHECK holds on a fresh screenshot named NAME.
shown() { e2e_shoot "$1" && "$2"; }

# hold KEY NAME CHECK: holds KEY down for two seconds and more (the X server
# repeats it meanwhile); CHECK must come true once the key is taken, stay so
# on every screenshot while the key is held, and after the release.
hold() {
  local key=$1 name=$2 check=$3 i ok=1
  xdotool keydown "$key"
  e2e_wait_for 20 shown "$name-held-1" "$check" || { ok=0; e2e_log "$name: not so once the key was taken"; }
  for i in 2 3 4 5; do
    e2e_hold 0.5 "the key held down"
    shown "$name-held-$i" "$check" || { ok=0; e2e_log "$name: not so on screenshot $i while held"; }
  done
  xdotool keyup "$key"
  e2e_drawn
  shown "$name-released" "$check" || { ok=0; e2e_log "$name: not so after the release"; }
  [ "$ok" = 1 ]
}

pause_until() { e2e_wait_for "$1" shown "$2" "$2"; }

e2e_start_x "$W" "$H"
e2e_start brimvale
PROGRAM=$E2E_LAST_PID
e2e_wait_window Brimvale 20 || { e2e_log "no main window"; exit 1; }
e2e_check "the menu follows the logo" pause_until 60 menu_shown

e2e_check "held Escape on the menu opens the quit panel once" hold Escape menu on_menu_with_quit_panel
e2e_keys Escape

e2e_key Return
e2e_check "Enter starts a ticket" pause_until 60 ticket_shown
e2e_keys Down
e2e_check "held Enter on a question answers it once and does not go on" hold Return question on_question_with_feedback

# Continue, then the other nine questions: 1, Enter, Enter.
e2e_keys Return
for i in $(seq 1 9); do e2e_keys 1 Return Return; done
e2e_check "ten answers show the results" pause_until 60 results_shown
e2e_wait_for 20 e2e_restart_shown || e2e_log "no restart button"
e2e_check "held Enter on the results opens the retry panel and does not confirm it" \
  hold Return results on_results_with_retry_panel

kill -TERM "$PROGRAM"
e2e_finish
