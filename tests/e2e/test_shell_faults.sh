#!/usr/bin/env bash
# The kiosk under faults, one table each: damaged and missing pictures of
# the logo, menu and results screens (a report at start-up, then a working
# menu); a report that ends the program (a picture it cannot do without),
# which holds the keyboard and ends with a failure status; SIGTERM in every state, ended quickly and cleanly; two copies
# started at the same instant, again and again, of which exactly one runs.
# Timed: CTest runs it alone.
source "$(dirname "$0")/lib.sh"

command -v xclip >/dev/null || { e2e_log "xclip missing (scripts/install-deps.sh)"; exit 1; }
command -v flock >/dev/null || { e2e_log "flock missing (util-linux)"; exit 1; }

ERROR_TITLE="ОШИБКА ПРИ ВЫПОЛНЕНИИ ПРОГРАММЫ"
PROBE=${BRIMVALE_KIOSK_PROBE:-$E2E_PROGRAM_DIR/../tests/e2e/tools/kiosk_probe}
[ -x "$PROBE" ] || { e2e_log "kiosk_probe not found at $PROBE (build the kiosk_probe target)"; exit 1; }
grabbed() { [ "$("$PROBE" grab || true)" = grabbed ]; }
# The status a report that ends the program gives: a failure, not the
# learner's quit (0).
ENDED_BY_REPORT=3

e2e_layout_for 1024 768
e2e_unpack_pictures StartPic PanelQuit TASK
START_X=$((OX + $(R 533)))
START_Y=$((OY + LH / 2 + $(R 114)))

# A copy of the program folder with this layout's pictures, to damage.
COPY="$E2E_TMP/program"
mkdir -p "$COPY"
cp -r "$E2E_PROGRAM_DIR/brimvale" "$E2E_PROGRAM_DIR/Tickets.dbs" "$E2E_PROGRAM_DIR/$FOLDER" "$COPY/"

# run PROGRAM: starts a copy of the program; its pid is in PID.
PROGRAM_PIDS=()
run() {
  "$1" >>"$E2E_TMP/program.log" 2>&1 &
  PID=$!
  E2E_PIDS+=($PID)
  PROGRAM_PIDS+=($PID)
}

SHOT=""
page_is_white() { e2e_shoot "$1" && [ "$(e2e_pixel "$SHOT" 5 5)" = "255,255,255" ]; }
menu_shown() {
  e2e_shoot "$1"
  local px py
  read -r px py < <(e2e_centred_origin "$PICS/StartPic.png")
  e2e_patch_matches "$SHOT" "$PICS/StartPic.png" "$px" "$py" 20 60 $((W / 5)) $((H / 6))
}
quit_panel_shown() {
  e2e_shoot "$1"
  local pw ph x=$((START_X - $(R 36))) y=$((START_Y - $(R 48)))
  read -r pw ph < <(e2e_pic_size "$PICS/PanelQuit.png")
  ph=$((ph / 2)) # a strip of two cells: the panel is cell 1
  e2e_patch_matches "$SHOT" "$PICS/PanelQuit.png" $x $y $((x + pw / 8)) $((y + ph / 12)) $((pw * 3 / 4)) $((ph / 4))
}
ticket_shown() { e2e_ticket_shown "$1"; }
dialog_shown() { e2e_has_window "$ERROR_TITLE"; }
# The report's text as the dialog's C key copies it.
report_names() {
  e2e_wait_until 15 dialog_shown || return 1
  e2e_drawn
  e2e_key c
  e2e_wait_until 10 clipboard_holds "Ошибка чтения файла: $1"
}
clipboard_holds() { xclip -o -selection clipboard 2>/dev/null | grep -q "$1"; }
# Enter on every report that comes; REPORTS counts them. Each report
# shows in a window of its own.
dialog_gone() { ! e2e_windows "$ERROR_TITLE" | grep -qx "$1"; }
close_reports() {
  REPORTS=0
  local id
  while e2e_wait_until 2 dialog_shown; do
    id=$(e2e_windows "$ERROR_TITLE" | head -1)
    e2e_key Return
    REPORTS=$((REPORTS + 1))
    e2e_wait_until 3 dialog_gone "$id" || return 1
    [ "$REPORTS" -lt 30 ] || return 1
  done
  e2e_log "reports closed: $REPORTS"
  [ "$REPORTS" -ge 1 ]
}
ends_with_zero() {
  e2e_wait_exit "$1" "$2"
  e2e_log "exit status: $E2E_STATUS"
  e2e_status_is 0
}
# Whatever copy a failed row left running.
stop_all() {
  local p
  for p in "${PROGRAM_PIDS[@]}"; do e2e_ended "$p" || kill -9 "$p" 2>/dev/null || true; done
  PROGRAM_PIDS=()
}

# How long each table takes (CI's time budget).
LAP=$SECONDS
lap() { e2e_log "$1 took $((SECONDS - LAP)) s"; LAP=$SECONDS; }

e2e_start_x "$W" "$H"

# --- Pictures: screen, file, damage. A damaged file keeps only its first
# half. CAY.BPF is loaded for every row of the results, so it reports many
# times in a row.
PICTURE_ROWS=(
  "logo LOGO.BPF missing"
  "logo LOGO.BPF damaged"
  "menu BtnClose.BPF damaged"
  "menu PanelQuit.BPF missing"
  "results FINISH.BPF damaged"
  "results CAY.BPF missing"
)
for row in "${PICTURE_ROWS[@]}"; do
  read -r screen file damage <<<"$row"
  target="$COPY/$FOLDER/$file"
  case $damage in
    missing) rm -f "$target" ;;
    damaged) head -c $(($(stat -c %s "$target") / 2)) "$E2E_PROGRAM_DIR/$FOLDER/$file" >"$target" ;;
  esac
  name="${file%.BPF}-$damage"
  run "$COPY/brimvale"
  e2e_check "$file $damage: the dialog names it" report_names "$file"
  e2e_check "$file $damage: Enter closes each report" close_reports
  e2e_check "$file $damage: the white logo page follows" e2e_wait_for 3 page_is_white "$name-logo"
  e2e_check "$file $damage: then the menu, its background at its place" e2e_wait_for 8 menu_shown "$name-menu"
  e2e_keys Escape
  # Without the panel's own picture only its keys show that it opened.
  if [ "$file" != PanelQuit.BPF ]; then
    e2e_check "$file $damage: Escape opens the quit panel" e2e_wait_for 10 quit_panel_shown "$name-quit"
  fi
  e2e_key Return
  e2e_check "$file $damage: Yes on it ends the program with status 0" ends_with_zero "$PID" 5
  stop_all
  cp "$E2E_PROGRAM_DIR/$FOLDER/$file" "$target"
done
lap "the pictures table"

# --- A picture the ticket cannot do without: the report at start-up holds
# the keyboard while it is open, and closing it ends the program with the
# failure status.
rm "$COPY/$FOLDER/DIGTM.BPF"
run "$COPY/brimvale"
e2e_check "DIGTM.BPF missing: the dialog names it" report_names DIGTM.BPF
e2e_check "DIGTM.BPF missing: the report holds the keyboard" e2e_wait_until 3 grabbed
e2e_key Return
e2e_wait_exit "$PID" 10
e2e_check "DIGTM.BPF missing: Enter ends the program with status $ENDED_BY_REPORT (got $E2E_STATUS)" \
  e2e_status_is $ENDED_BY_REPORT
stop_all
cp "$E2E_PROGRAM_DIR/$FOLDER/DIGTM.BPF" "$COPY/$FOLDER/"
lap "the fatal report"

# --- SIGTERM in each state: within half a second, status 0. Each row
# brings a fresh copy into its state first.
restore_copy() {
  cp "$E2E_PROGRAM_DIR/$FOLDER/LOGO.BPF" "$COPY/$FOLDER/"
  cp "$E2E_PROGRAM_DIR/Tickets.dbs" "$COPY/"
}
in_logo_fade() { run "$COPY/brimvale" && e2e_wait_window Brimvale 20 && e2e_wait_for 10 e2e_logo_address_dark term-logo; }
on_menu() { run "$COPY/brimvale" && e2e_wait_for 12 menu_shown term-menu; }
# Enter on the menu starts a ticket with a three-second signal that holds
# the program (in silence too, where there is no sound device): it then
# answers no ping.
held_by_signal() { ! "$E2E_X_ACTIVITY" ping 0.5 "$(xdotool getwindowfocus)"; }
in_start_signal() { on_menu && e2e_key Return && e2e_wait_until 10 held_by_signal; }
in_button_animation() {
  on_menu && e2e_key Return && e2e_wait_for 10 ticket_shown term-ticket || return 1
  e2e_keys 1
  xdotool key Return
  # Answered as the key is read: the apply button's press animation begins.
  e2e_served
}
report_at_startup() { rm "$COPY/$FOLDER/LOGO.BPF" && run "$COPY/brimvale" && e2e_wait_until 15 dialog_shown && e2e_drawn; }
report_on_menu() {
  rm "$COPY/Tickets.dbs"
  on_menu && e2e_key Return && e2e_wait_until 10 dialog_shown && e2e_drawn
}
SIGTERM_ROWS=(
  "during the logo's fade:in_logo_fade"
  "on the menu:on_menu"
  "during the start signal of a ticket:in_start_signal"
  "during a button animation of a ticket:in_button_animation"
  "with a report open at start-up:report_at_startup"
  "with a report open on the menu:report_on_menu"
)
for row in "${SIGTERM_ROWS[@]}"; do
  what=${row%%:*}
  if ${row##*:}; then
    e2e_check "SIGTERM $what" e2e_ends_on_sigterm "$PID"
  else
    e2e_check "the state for SIGTERM $what is reached" false
  fi
  stop_all
  restore_copy
done
lap "the SIGTERM table"

# --- Two copies at the same instant: both wait on one lock that is then
# released; exactly one runs, the other ends silently with status 0.
BARRIER="$E2E_TMP/barrier"
waiting_on_lock() {
  local p
  for p in "$@"; do [ -n "$(e2e_descendants "$p" flock)" ] || return 1; done
}
start_pair() {
  exec 8>"$BARRIER"
  flock 8
  local i
  PAIR=()
  for i in 1 2; do
    (exec 8>&-; flock -s "$BARRIER" true; exec "$E2E_PROGRAM_DIR/brimvale") >>"$E2E_TMP/program.log" 2>&1 &
    PAIR+=($!)
    E2E_PIDS+=($!)
    PROGRAM_PIDS+=($!)
  done
  # Both wait on the lock (a later one is only less simultaneous).
  e2e_wait_until 10 waiting_on_lock "${PAIR[@]}" || true
  flock -u 8
  exec 8>&-
}
one_runs() {
  local a=${PAIR[0]} b=${PAIR[1]} loser winner
  e2e_wait_until 6 eval 'e2e_ended $a || e2e_ended $b' || return 1
  if e2e_ended "$a"; then loser=$a winner=$b; else loser=$b winner=$a; fi
  e2e_wait_exit "$loser" 1
  e2e_status_is 0 || return 1
  e2e_wait_window Brimvale 15 || return 1
  e2e_drawn "$E2E_WINDOW"
  [ "$(e2e_window_count Brimvale)" = 1 ] && e2e_running "$winner" || return 1
  kill -TERM "$winner"
  e2e_wait_exit "$winner" 5
}
bad_pairs=()
for n in $(seq 1 30); do
  start_pair
  one_runs || bad_pairs+=("$n")
  stop_all
  e2e_wait_until 5 e2e_no_window Brimvale || true
done
e2e_log "pairs with other than one running copy: ${bad_pairs[*]:-none}"
e2e_check "30 double starts: one window each time, the other copy ended with 0" [ ${#bad_pairs[@]} -eq 0 ]
lap "the double starts"

# --- The too-small screen's warning box.
e2e_start_x 800 599
run "$E2E_PROGRAM_DIR/brimvale"
e2e_wait_window " Brimvale" 20 && e2e_drawn "$E2E_WINDOW"
e2e_check "SIGTERM with the too-small warning open" e2e_ends_on_sigterm "$PID"
stop_all

e2e_finish
