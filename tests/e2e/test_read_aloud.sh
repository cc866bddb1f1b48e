#!/usr/bin/env bash
# Reading aloud through a real speech-dispatcher of the test's own: its
# configuration in $XDG_CONFIG_HOME/speech-dispatcher/, its socket in a
# private $XDG_RUNTIME_DIR, and a generic module whose command appends what
# it is asked to say to a file (a second a piece, as a voice takes time), so
# no sound card is needed; ALSA's default device is the null one. With
# Read_Aloud on: question 1 is heard when it shows, the rule after a wrong
# answer, question 2 after Continue, and after Escape nothing more. Then the
# same with no speech-dispatcher to reach: the ticket works as without
# reading aloud, no speaker button shows, and the system log has one line.
source "$(dirname "$0")/lib.sh"

command -v speech-dispatcher >/dev/null || { e2e_log "speech-dispatcher not found (scripts/install-deps.sh installs it)"; exit 1; }
e2e_stored_order_copy
E2E_PROGRAM_DIR=$E2E_STORED_ORDER_COPY
e2e_syslog
SPOKEN=$E2E_TMP/spoken.txt
: >"$SPOKEN"
export XDG_RUNTIME_DIR=$E2E_TMP/run
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
export HOME=$E2E_TMP/home
mkdir -p "$HOME"
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$HOME/.asoundrc"

# read_aloud_on: the operator's choice in the kiosk user's settings.
read_aloud_on() {
  mkdir -p "$XDG_CONFIG_HOME/Tarvonel"
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Tarvonel\\Brimvale]\r\n"Read_Aloud"=dword:00000001\r\n' \
    >"$XDG_CONFIG_HOME/Tarvonel/Brimvale.reg"
}

start_speechd() {
  local conf=$XDG_CONFIG_HOME/speech-dispatcher
  mkdir -p "$conf/modules" "$E2E_TMP/speechd-log"
  cat >"$conf/speechd.conf" <<EOF
LogLevel 3
LogDir "$E2E_TMP/speechd-log"
AudioOutputMethod "alsa"
AddModule "writer" "sd_generic" "writer.conf"
DefaultModule writer
DefaultLanguage "ru"
EOF
  cat >"$conf/modules/writer.conf" <<EOF
GenericExecuteSynth "printf '%s\\\\n' \\'\$DATA\\' >> $SPOKEN; sleep 1"
GenericCmdDependency "printf"
AddVoice "ru" "MALE1" "ru"
GenericLanguage "ru" "ru" "utf-8"
EOF
  speech-dispatcher -s -t 0 >"$E2E_TMP/speechd.out" 2>&1 &
  SPEECHD_PID=$!
  E2E_PIDS+=($SPEECHD_PID)
  e2e_wait_until 30 test -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" || {
    e2e_log "speech-dispatcher did not start"; cat "$E2E_TMP/speechd.out"; exit 1; }
}

# open_ticket: the trainer started with reading aloud on, and a ticket
# started from its start menu.
open_ticket() {
  read_aloud_on
  e2e_start brimvale
  e2e_wait_window Brimvale 20 || return 1
  e2e_wait_for 60 e2e_menu_covers_now || return 1
  e2e_keys Return
  e2e_wait_for 60 e2e_ticket_shown
}

heard() { grep -q -- "$1" "$SPOKEN"; }
note_shown() { [ "$(e2e_rule_note_pixels "$(e2e_shot note)")" -gt 50 ]; }
# The speaker button's own dark blue, right of the question text.
speaker_pixels() {
  local shot
  shot=$(e2e_shot "speaker-$1")
  convert "$shot" -crop "$(R 146)x$(R 60)+$((OX + $(R 654)))+$((OY + $(R 55)))" +repage -depth 8 txt:- |
    grep -c "(0,51,128)\|(0,51,128,255)" || true
}

# ---- With speech-dispatcher ----
e2e_start_x 800 600
e2e_layout_for 800 600
e2e_unpack_pictures TASK
start_speechd
open_ticket || { e2e_log "no ticket"; exit 1; }
e2e_check "question 1 is heard when it shows" e2e_wait_until 30 heard "Каким велосипедистам можно ехать"
e2e_check "the speaker button shows beside the question" [ "$(speaker_pixels on)" -gt 20 ]
# Question 1's right variant is 3: 1 is wrong.
e2e_keys 1 Return
e2e_check "the verdict is heard after a wrong answer" e2e_wait_until 30 heard "Неправильно"
e2e_check "then the rule" e2e_wait_until 30 heard "пункты 24.1"
e2e_keys Return
e2e_check "question 2 is heard after Continue" e2e_wait_until 30 heard "Где разрешено ездить"
e2e_key Escape
e2e_wait_for 60 e2e_menu_covers_now || e2e_log "no start menu after Escape"
# Another client's marker, queued behind whatever the trainer might still
# have asked for: once it is heard, nothing of the trainer's comes later.
spd-say -l ru "конец проверки" || true
e2e_check "the marker is heard" e2e_wait_until 30 heard "конец проверки"
e2e_check "nothing of question 2 after Escape" bash -c "! grep -q 'обочине' '$SPOKEN'"
e2e_check "the marker is the last thing heard" [ "$(tail -n 1 "$SPOKEN")" = "конец проверки" ]
e2e_log "heard: $(tr '\n' '|' <"$SPOKEN")"
e2e_check "the trainer logged nothing about reading aloud" bash -c "! grep -q 'read aloud' '$E2E_SYSLOG'"
e2e_stop_x

# ---- Without speech-dispatcher ----
# A socket that is not there, which speech-dispatcher refuses to be
# started for.
export SPEECHD_ADDRESS=unix_socket:$E2E_TMP/no-speechd.sock
: >"$SPOKEN"
e2e_start_x 800 600
rm -f "$BRIMVALE_LOG_SOCKET"
e2e_syslog
e2e_check "the ticket starts" open_ticket
e2e_keys 1 Return
e2e_check "the answer is judged, with its rule" e2e_wait_for 30 note_shown
e2e_check "no speaker button" [ "$(speaker_pixels off)" -eq 0 ]
e2e_check "one line in the system log says why" e2e_wait_until 30 test "$(grep -c 'read aloud' "$E2E_SYSLOG")" = 1
e2e_log "log: $(grep 'read aloud' "$E2E_SYSLOG" || true)"
e2e_key Escape
e2e_check "Escape still leaves the ticket" e2e_wait_for 60 e2e_menu_covers_now
e2e_check "still exactly one line" [ "$(grep -c 'read aloud' "$E2E_SYSLOG")" = 1 ]
e2e_check "nothing was heard" [ ! -s "$SPOKEN" ]
e2e_finish
