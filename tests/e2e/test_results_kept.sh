#!/usr/bin/env bash
# Every ended ticket kept, on the real program folder: a ticket left by
# Escape, one finished, and one cut by SIGTERM in its middle are each one
# line in the system log and one ticket in the seat's database. The
# database found at the start is damaged: it is set aside once, untouched,
# a new one is begun, and the trainer goes on as ever (SIGTERM still ends
# it at once). With "Keep_Results"=dword:0 nothing is kept.
source "$(dirname "$0")/lib.sh"

RESULTS=$E2E_PROGRAM_DIR/brimvale-results
export XDG_DATA_HOME=$E2E_TMP/data
DB=$XDG_DATA_HOME/brimvale/results.sqlite
mkdir -p "$(dirname "$DB")"
head -c 20000 /dev/urandom >"$DB"
cp "$DB" "$E2E_TMP/damaged"
e2e_syslog

result_lines() { grep 'brimvale\[[0-9]*\]: result: ' "$E2E_SYSLOG" || true; }
lines_are() { [ "$(result_lines | grep -c . || true)" -eq "$1" ]; }
line() { result_lines | sed -n "${1}p"; }
answers() { line "$1" | grep -o 'answers=[^ ]*'; }
matches() { [[ "$1" =~ $2 ]]; }
answer() { e2e_keys 1 Return Return; }   # the first variant, Apply, Continue


e2e_start_ticket 800 600
program=$E2E_LAST_PID
answer
e2e_keys Escape
e2e_check "a ticket left by Escape is one line in the log" e2e_wait_until 20 lines_are 1
e2e_keys Return   # the next ticket
e2e_wait_for 60 e2e_ticket_shown || e2e_log "no second ticket"
for n in $(seq 1 10); do answer; done
e2e_check "a finished ticket is the next line" e2e_wait_until 90 lines_are 2
e2e_shot results-after-damaged-db >/dev/null
e2e_keys Return Return   # the retry panel, Yes: the start menu
e2e_wait_for 60 e2e_menu_covers_now || e2e_log "no menu after the retry panel"
e2e_keys Return
e2e_wait_for 60 e2e_ticket_shown || e2e_log "no third ticket"
answer
answer
e2e_check "SIGTERM in the middle of a ticket ends the trainer at once, status 0" e2e_ends_on_sigterm "$program"
e2e_check "the cut ticket is the third line" e2e_wait_until 20 lines_are 3

e2e_check "how each ended: left, finished, quit" \
  [ "$(result_lines | grep -o 'how=[a-z]*' | tr '\n' ' ')" = "how=left how=finished how=quit " ]
e2e_log "answers: $(answers 1) / $(answers 2) / $(answers 3)"
e2e_check "the left ticket: question 1 answered, the rest not" \
  matches "$(answers 1)" '^answers=1[+-],2\.,3\.,4\.,5\.,6\.,7\.,8\.,9\.,10\.$'
e2e_check "the finished ticket: all ten answered" \
  matches "$(answers 2)" '^answers=1[+-],2[+-],3[+-],4[+-],5[+-],6[+-],7[+-],8[+-],9[+-],10[+-]$'
# How far it got depends on how fast a loaded machine takes the keys.
e2e_check "the cut ticket: its ten questions" \
  matches "$(answers 3)" '^answers=1[-+.],2[-+.],3[-+.],4[-+.],5[-+.],6[-+.],7[-+.],8[-+.],9[-+.],10[-+.]$'
e2e_check "each line is shorter than 1024 bytes" bash -c "! LC_ALL=C awk 'length(\$0) >= 1024' '$E2E_SYSLOG' | grep -q ."
e2e_check "the damaged database: one line in the log" \
  [ "$(grep -c 'damaged.*set aside as' "$E2E_SYSLOG" || true)" -eq 1 ]
aside=$(ls "$DB".unreadable-* 2>/dev/null | grep 'Z$' || true)
e2e_check "the damaged database is kept aside as it was" cmp -s "$aside" "$E2E_TMP/damaged"

"$RESULTS" --csv >"$E2E_TMP/kept.csv"
e2e_check "the new database holds the three tickets" \
  [ "$(cut -d, -f4 "$E2E_TMP/kept.csv" | tr -d '\r' | tr '\n' ' ')" = "how left finished quit " ]
e2e_check "the database's verdicts are the log's" bash -c "
  [ \"\$(tail -n 3 '$E2E_TMP/kept.csv' | cut -d, -f9- | tr -d '\r' | sed 's/unanswered/./g; s/right/+/g; s/wrong/-/g; s/,//g')\" = \
    \"\$(grep -o 'answers=[^ ]*' '$E2E_SYSLOG' | sed 's/answers=//; s/[0-9]//g; s/,//g')\" ]"
"$RESULTS" >"$E2E_TMP/summary.txt"
e2e_check "the summary counts them" grep -q '^Tickets: 3$' "$E2E_TMP/summary.txt"
e2e_stop_x

# --- Turned off in the settings: no line, no row.
e2e_start_x 800 600
mkdir -p "$XDG_CONFIG_HOME/Tarvonel"
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Tarvonel\\Brimvale]\r\n"Keep_Results"=dword:00000000\r\n' \
  >"$XDG_CONFIG_HOME/Tarvonel/Brimvale.reg"
e2e_start brimvale
program=$E2E_LAST_PID
e2e_wait_window Brimvale 20 || { e2e_log "no main window"; exit 1; }
e2e_wait_for 60 e2e_menu_covers_now || e2e_log "no start menu"
e2e_keys Return
e2e_wait_for 60 e2e_ticket_shown || e2e_log "no ticket"
answer
e2e_keys Escape
e2e_wait_for 60 e2e_menu_covers_now || e2e_log "Escape did not leave the ticket"
signal_logged() { grep -q 'ended by a signal' "$E2E_SYSLOG"; }
e2e_check "SIGTERM ends it" e2e_ends_on_sigterm "$program"
e2e_wait_until 20 signal_logged || true
e2e_check "Keep_Results 0: no line for the ticket left" lines_are 3
e2e_check "Keep_Results 0: no ticket in the database" \
  [ "$("$RESULTS" --csv | grep -c . || true)" -eq 4 ]
e2e_check "Keep_Results 0 is kept in the settings file" grep -q '"Keep_Results"=dword:00000000' \
  "$XDG_CONFIG_HOME/Tarvonel/Brimvale.reg"
e2e_stop_x
e2e_finish
