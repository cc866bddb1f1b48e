#!/usr/bin/env bash
# The operator sets the kiosk user's sound choice from their own session:
# `sudo soundsetup --user NAME` opens the dialog on the operator's display,
# the dialog runs as the operator who called sudo, and the settings file
# and its folders are made by, and belong to, that user, also when the
# user never logged in. The trainer started as that user then sounds as
# chosen: no signals (nothing of ALSA opened at the horn), or recordings
# (ALSA opened). An unknown user is refused before any window opens.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/common.sh"
pkg_need_root

TITLE="Настройка звуковых сигналов"
KIOSK=brimvale-kiosk-test
if id "$KIOSK" >/dev/null 2>&1; then
  e2e_log "FAIL: a user $KIOSK is there already; the test makes and removes its own"
  exit 1
fi
as_root useradd --create-home --home-dir "/home/$KIOSK" --shell /usr/sbin/nologin "$KIOSK"
cleanup() {
  local p
  for p in $(pgrep -u "$KIOSK" || true); do as_root kill -9 "$p" 2>/dev/null || true; done
  e2e_cleanup
  e2e_wait_until 5 as_root userdel --remove "$KIOSK" 2>/dev/null || e2e_log "could not remove the user $KIOSK"
}
trap cleanup EXIT
HOME_DIR=/home/$KIOSK
REG=$HOME_DIR/.config/Tarvonel/Brimvale.reg
# The operator: the user nobody stands in for the one who called sudo.
OPERATOR_UID=$(id -u nobody)

stored() {
  local v
  v=$(as_root cat "$REG" | tr -d '\r' | sed -n "s/^\"$1\"=dword:\([0-9a-f]\{8\}\)$/\1/p" | tail -1)
  [ -n "$v" ] && echo $((16#$v)) || echo -
}
values() { echo "$(stored Beep_On)$(stored Beep_From_SysSpeaker)$(stored Beep_From_Auduo)$(stored Sound_From_WinAPI)"; }
owned_by_kiosk() { [ "$(stat -c %U "$1")" = "$KIOSK" ]; }
nothing_of_root() { [ -z "$(find "$HOME_DIR" ! -user "$KIOSK" -print -quit)" ]; }

e2e_start_x 1024 768
e2e_layout_for 1024 768
e2e_unpack_pictures TASK

unknown_refused() {
  local out rc=0
  out=$(soundsetup --user brimvale-no-such-user 2>&1) || rc=$?
  e2e_log "soundsetup --user brimvale-no-such-user: status $rc: $out"
  [ "$rc" -ne 0 ] && grep -q "brimvale-no-such-user" <<<"$out" && e2e_no_window "$TITLE"
}
e2e_check "an unknown user is refused, no dialog" unknown_refused

# open_dialog: as sudo starts it for the operator; sets DX DY SETUP_PID.
open_dialog() {
  SUDO_UID=$OPERATOR_UID SUDO_GID=$(id -g nobody) SUDO_USER=nobody soundsetup --user "$KIOSK" >"$E2E_TMP/setup.log" 2>&1 &
  SETUP_PID=$!
  E2E_PIDS+=($SETUP_PID)
  e2e_wait_window "$TITLE" 15 || { e2e_log "FAIL: no dialog"; cat "$E2E_TMP/setup.log"; exit 1; }
  e2e_client_area "$E2E_WINDOW"
}
click_at() {
  e2e_click $((DX + $1)) $((DY + $2))
  e2e_drawn "$E2E_WINDOW"
}
ok_and_wait() {
  click_at $((90 + 40)) $((160 + 12))
  e2e_wait_exit "$SETUP_PID" 10
}

open_dialog
e2e_check "the dialog runs as the operator" [ "$(ps -o uid= -p "$SETUP_PID" | tr -d ' ')" = "$OPERATOR_UID" ]
worker_is_kiosk() {
  local worker
  worker=$(pgrep -P "$SETUP_PID" || true)
  [ -n "$worker" ] && [ "$(ps -o uid= -p "$worker" | tr -d ' ')" = "$(id -u "$KIOSK")" ]
}
e2e_check "its file work runs as the kiosk user" worker_is_kiosk
e2e_check "the first start stores the defaults" [ "$(values)" = 1100 ]
for f in "$HOME_DIR/.config" "$HOME_DIR/.config/Tarvonel" "$REG"; do
  e2e_check "$f belongs to the kiosk user" owned_by_kiosk "$f"
done
e2e_check "nothing in the kiosk user's home belongs to anyone else" nothing_of_root
e2e_shot dialog-for-kiosk >/dev/null
# Signals off, OK.
click_at $((19 + 24 + 8)) $((15 + 24 + 8))
ok_and_wait
e2e_check "OK ends it with status 0" e2e_status_is 0
e2e_check "the kiosk user's choice is stored: signals off" [ "$(values)" = 0100 ]
e2e_check "still the kiosk user's file" owned_by_kiosk "$REG"
e2e_check "and nothing of anyone else beside it" nothing_of_root

# The trainer as the kiosk user, traced for the files it opens; Enter on
# the start menu plays the horn as the stored choice says.
shot_menu() { e2e_menu_covers "$(e2e_shot "$1")"; }
trainer_as_kiosk() {
  strace -f -qq -e trace=openat -o "$E2E_TMP/$1.trace" \
    runuser -u "$KIOSK" -- env -u XDG_CONFIG_HOME HOME="$HOME_DIR" DISPLAY="$DISPLAY" brimvale >"$E2E_TMP/$1.log" 2>&1 &
  local pid=$!
  E2E_PIDS+=($pid)
  e2e_check "$1: the trainer's window appears" e2e_wait_window Brimvale 20
  e2e_check "$1: its start menu" e2e_wait_until 15 shot_menu "$1-menu"
  e2e_key Return
  # The horn plays before the ticket shows.
  e2e_check "$1: the ticket follows the horn" e2e_wait_for 30 e2e_ticket_shown "$1-ticket"
  local t
  for t in $(pgrep -u "$KIOSK" -x brimvale); do as_root kill -TERM "$t"; done
  e2e_wait_exit "$pid" 10
}
alsa_opened() { grep -q '/alsa/alsa.conf"' "$E2E_TMP/$1.trace"; }
no_alsa() { ! alsa_opened "$@"; }
trainer_as_kiosk silent
e2e_check "silent: the trainer read the kiosk user's file" grep -q "\"$REG\"" "$E2E_TMP/silent.trace"
e2e_check "silent: no sound output opened" no_alsa silent

# Signals on, through the audio system.
open_dialog
click_at $((19 + 24 + 8)) $((15 + 24 + 8))
click_at $((19 + 40 + 8)) $((15 + 70 + 8))
ok_and_wait
e2e_check "the choice is now: recordings" [ "$(values)" = 1010 ]
trainer_as_kiosk recorded
e2e_check "recorded: the horn went to ALSA" alsa_opened recorded
e2e_check "the trainer's write-back kept the owner" owned_by_kiosk "$REG"
e2e_check "nothing in the home belongs to anyone else at the end" nothing_of_root
e2e_finish
