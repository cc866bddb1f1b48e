#!/usr/bin/env bash
# soundsetup on a real X server: the operator changes the choice with the
# mouse and the keyboard, OK stores it, Cancel does not, and brimvale then
# reads what was stored.
source "$(dirname "$0")/lib.sh"

TITLE="Настройка звуковых сигналов"
SETTINGS() { echo "$XDG_CONFIG_HOME/Tarvonel/Brimvale.reg"; }
# The stored value of a name as "n", or "-" when there is no DWORD of it.
stored() {
  local v
  v=$(tr -d '\r' <"$(SETTINGS)" | sed -n "s/^\"$1\"=dword:\([0-9a-f]\{8\}\)$/\1/p" | tail -1)
  [ -n "$v" ] && echo $((16#$v)) || echo -
}
values() { echo "$(stored Beep_On)$(stored Beep_From_SysSpeaker)$(stored Beep_From_Auduo)$(stored Sound_From_WinAPI)"; }

# open_dialog: starts soundsetup and waits for its window; sets DX DY DW
# DH (its client area) and SETUP_PID.
open_dialog() {
  e2e_start soundsetup
  SETUP_PID=$E2E_LAST_PID
  e2e_wait_window "$TITLE" 15 || { e2e_log "FAIL: no dialog"; exit 1; }
  e2e_client_area "$E2E_WINDOW"
}
# click_at X Y: a point of the dialog's client area.
click_at() {
  e2e_click $((DX + $1)) $((DY + $2))
  e2e_drawn "$E2E_WINDOW"
}

e2e_start_x 1024 768

# First start: the defaults are stored and the dialog is centred.
open_dialog
e2e_check "first start stores Beep_On 1, speaker 1, audio 0, WinAPI 0" [ "$(values)" = 1100 ]
e2e_check "client area is 281x226 (the signals' 281x201, and the reading aloud row)" [ "$DW $DH" = "281 226" ]
e2e_check "reading aloud is not written by opening" [ "$(stored Read_Aloud)" = - ]
e2e_check "centred on the screen" [ $((DX + DW / 2 - 512)) -ge -2 ] && [ $((DX + DW / 2 - 512)) -le 2 ]
shot=$(e2e_shot first-start)
# Pixels near the hot-light blue: many in the title's row, none among the
# radio buttons' captions.
blue_pixels() {
  convert "$shot" -crop "$3x$4+$((DX + $1))+$((DY + $2))" +repage -fuzz 12% -fill white +opaque '#0066CC' \
    -fill black -opaque '#0066CC' -negate -format '%[fx:int(mean*w*h)]' info:
}
e2e_check "the group box title is drawn in the hot-light blue" [ "$(blue_pixels 19 8 241 16)" -gt 20 ]
e2e_check "the radio buttons' captions are not" [ "$(blue_pixels 75 62 150 60)" -eq 0 ]

# Choose "звуки WinAPI", clear the check box, OK.
click_at $((19 + 40 + 8)) $((15 + 92 + 8))
click_at $((19 + 24 + 8)) $((15 + 24 + 8))
# «Читать вопросы вслух», below the buttons.
click_at $((43 + 8)) $((197 + 8))
e2e_shot changed >/dev/null
click_at $((90 + 40)) $((160 + 12))
e2e_wait_exit "$SETUP_PID" 10
e2e_check "OK closes the program with status 0" e2e_status_is 0
e2e_check "OK stored Beep_On 0, speaker 0, audio 0, WinAPI 1" [ "$(values)" = 0001 ]
e2e_check "and reading aloud on" [ "$(stored Read_Aloud)" = 1 ]
stored_by_setup=$(cat "$(SETTINGS)")

# Cancel after changes leaves the file as it was.
open_dialog
click_at $((19 + 24 + 8)) $((15 + 24 + 8))
click_at $((19 + 40 + 8)) $((15 + 70 + 8))
click_at $((178 + 40)) $((160 + 12))
e2e_wait_exit "$SETUP_PID" 10
e2e_check "Cancel closes the program" e2e_status_is 0
e2e_check "Cancel stored nothing" [ "$(cat "$(SETTINGS)")" = "$stored_by_setup" ]

# Enter on the focused check box clicks OK. Files the operator keeps beside
# the settings file survive it, and a settings file that is a symbolic link
# (here to a file kept elsewhere) is written through and stays a link.
NEIGHBOURS="Brimvale.reg.backup Brimvale.reg.2025ok Brimvale.reg.orig-1"
for n in $NEIGHBOURS; do echo "mine: $n" >"$XDG_CONFIG_HOME/Tarvonel/$n"; done
mkdir -p "$E2E_TMP/kept"
mv "$(SETTINGS)" "$E2E_TMP/kept/settings.reg"
ln -s "$E2E_TMP/kept/settings.reg" "$(SETTINGS)"
neighbours_kept() {
  local n
  for n in $NEIGHBOURS; do [ "$(cat "$XDG_CONFIG_HOME/Tarvonel/$n")" = "mine: $n" ] || return 1; done
}
open_dialog
e2e_key Return
e2e_wait_exit "$SETUP_PID" 10
e2e_check "Enter closes the program" e2e_status_is 0
e2e_check "and stores what the dialog showed" [ "$(values)" = 0001 ]
e2e_check "the operator's files beside it are all there" neighbours_kept
e2e_check "the settings file is still a link" [ -L "$(SETTINGS)" ]

# brimvale reads the stored choice and writes its three values back as it
# read them; "Beep_On" stays as soundsetup left it. The WinAPI value is put
# in regedit's other DWORD spelling first, so that the write-back shows.
sed -i --follow-symlinks 's/^"Sound_From_WinAPI"=dword:00000001/"Sound_From_WinAPI"=hex(4):01,00,00,00/' "$(SETTINGS)"
e2e_check "the value is now spelt as hex(4)" grep -q 'hex(4)' "$(SETTINGS)"
e2e_start brimvale
BRIMVALE_PID=$E2E_LAST_PID
e2e_check "brimvale wrote its values back" e2e_wait_until 20 grep -q '"Sound_From_WinAPI"=dword:00000001' "$(SETTINGS)"
e2e_check "as soundsetup stored them, Beep_On untouched" [ "$(values)" = 0001 ]
e2e_check "the file is as soundsetup left it" [ "$(cat "$(SETTINGS)")" = "$stored_by_setup" ]
e2e_check "brimvale too wrote through the link" [ -L "$(SETTINGS)" ]
e2e_check "and left the operator's files alone" neighbours_kept
kill -TERM "$BRIMVALE_PID" 2>/dev/null || true
e2e_finish
