#!/usr/bin/env bash
# A monitor changed under the running trainer (a projector plugged in, a
# monitor switched on after boot), through RandR on an X server that can
# change its size (TigerVNC's Xvnc; Xvfb cannot). Whatever the change, the
# window covers the new screen at once and keeps the keyboard, the pointer
# and its hidden cursor; during a ticket the ticket goes on, its layout
# centred on black; on the start menu the layout, scale and pictures the new
# size calls for take over, at once or when the menu next shows. When the
# new size calls for another toolkit scale (3840x2160 takes 2, with the
# pictures drawn for it), the trainer starts anew in the same process on
# the menu and shows what a fresh start at that size shows.
source "$(dirname "$0")/lib.sh"
command -v Xvnc >/dev/null || { e2e_log "Xvnc missing (scripts/install-deps.sh)"; exit 1; }
command -v xrandr >/dev/null || { e2e_log "xrandr missing (scripts/install-deps.sh)"; exit 1; }
PROBE=${BRIMVALE_KIOSK_PROBE:-$E2E_PROGRAM_DIR/../tests/e2e/tools/kiosk_probe}
[ -x "$PROBE" ] || { e2e_log "kiosk_probe not found at $PROBE (build the kiosk_probe target)"; exit 1; }
probe() { "$PROBE" "$1" || true; }

export E2E_XSERVER=Xvnc
SHOT=""

# resize W H: the screen's new size, as the monitor change sets it (a size
# the server does not list is added first).
resize() {
  if ! xrandr | grep -q "^ *$1x$2 "; then
    xrandr --newmode "$1x$2" 0 "$1" "$1" "$1" "$1" "$2" "$2" "$2" "$2" &&
      xrandr --addmode "$(xrandr | awk '/ connected/ {print $1; exit}')" "$1x$2" || e2e_log "cannot add $1x$2"
  fi
  xrandr -s "$1x$2" || e2e_log "xrandr -s $1x$2 failed"
  e2e_wait_until 5 [ "$(xdpyinfo | awk '/dimensions:/ {print $2}')" = "$1x$2" ] || e2e_log "the screen did not change"
}
# The window over exactly the whole screen (a fresh start's new window
# too).
covers() {
  local screen geometry
  KIOSK_WIN=$(e2e_windows Brimvale | head -1)
  [ -n "$KIOSK_WIN" ] || return 1
  screen=$(xdpyinfo | awk '/dimensions:/ {print $2}')
  geometry=$(xwininfo -id "$KIOSK_WIN" 2>/dev/null |
    awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2}
         END {print x "," y " " w "x" h}')
  [ "$geometry" = "0,0 $screen" ]
}
# The start menu over the whole screen in the layout for its size: the
# layout's background, centred, at the left corners and across the title
# (the right ones hold the close button and the copyright). With "2x", in
# the largest layout at the toolkit scale 2 (a 3840x2160 screen), with its
# pictures.
menu_shown() {
  local w h pic pw ph px py cw ch
  SHOT=$(e2e_shot "$1") || return 1
  read -r w h < <(identify -format '%w %h\n' "$SHOT")
  e2e_layout_for "$w" "$h"
  if [ "${2:-}" = 2x ]; then FOLDER=FORM.D@2x LH=2048; fi
  pic=$(e2e_picture "$FOLDER" StartPic.BPF) || return 1
  read -r pw ph < <(e2e_pic_size "$pic")
  px=$((w / 2 - pw / 2)) py=$((h / 2 - ph / 2)) cw=$((w / 8)) ch=$((h / 8))
  e2e_patch_matches "$SHOT" "$pic" $px $py 0 0 $cw $ch &&
    e2e_patch_matches "$SHOT" "$pic" $px $py 0 $((h - ch)) $cw $ch &&
    e2e_patch_matches "$SHOT" "$pic" $px $py $((w / 4)) $((h / 2 - LH / 3)) $((w / 2)) $((LH / 8))
}
# The close button, one cell of its strip drawn over the background,
# flush with the top-right corner.
close_button_shown() {
  local start strip cw ch k px py ae
  start=$(e2e_picture "$FOLDER" StartPic.BPF) && strip=$(e2e_picture "$FOLDER" BtnClose.BPF) || return 1
  read -r cw ch < <(e2e_pic_size "$strip")
  read -r px py < <(e2e_centred_origin "$start")
  convert "$SHOT" -crop "${cw}x${cw}+$((W - cw))+0" +repage "$E2E_TMP/close-shot.png"
  for k in 0 1 2; do
    convert "$start" -crop "${cw}x${cw}+$((W - cw - px))+$((-py))" +repage \
      \( "$strip" -crop "${cw}x${cw}+0+$((k * cw))" +repage \) -composite "$E2E_TMP/close-want.png"
    ae=$(compare -metric AE -fuzz 12% "$E2E_TMP/close-shot.png" "$E2E_TMP/close-want.png" null: 2>&1 || true)
    [ "${ae%%.*}" -le $((cw * cw / 20)) ] && return 0
  done
  return 1
}
# The ticket's task banner at the top-left of the layout for a W x H screen.
ticket_shown_for() {
  local name=$1 w=$2 h=$3 task
  e2e_layout_for "$w" "$h"
  task=$(e2e_picture "$FOLDER" TASK.BPF) || return 1
  SHOT=$(e2e_shot "$name")
  e2e_patch_matches "$SHOT" "$task" "$OX" "$OY" $((OX + 2)) $((OY + 2)) "$(R 70)" "$(R 36)"
}
# centre_kept BEFORE AFTER PW PH: the PW x PH patch at the centre of the
# screenshot BEFORE is at the centre of AFTER: the layout stayed, centred.
centre_kept() {
  local bw bh aw ah
  read -r bw bh < <(identify -format '%w %h\n' "$1")
  read -r aw ah < <(identify -format '%w %h\n' "$2")
  # The picture is the before-shot, placed so that its centre is the
  # after-shot's centre.
  e2e_patch_matches "$2" "$1" $((aw / 2 - bw / 2)) $((ah / 2 - bh / 2)) $((aw / 2 - $3 / 2)) $((ah / 2 - $4 / 2)) "$3" "$4"
}
# Black outside the centred old layout (four points near the corners).
black_around() {
  local w h xy
  read -r w h < <(identify -format '%w %h\n' "$1")
  for xy in "5 5" "$((w - 5)) 5" "5 $((h - 5))" "$((w - 5)) $((h - 5))"; do
    [ "$(e2e_pixel "$1" $xy)" = "0,0,0" ] || return 1
  done
}
holds() {
  [ "$(probe grab)" = grabbed ] && [ "$(probe pointer)" = grabbed ]
}
# The menu's background at the top-left corner of a 3840x2160 screen, in
# the pictures for scale 2: a small patch, cheap to poll, where scale 1
# shows black.
dense_menu_corner() {
  local pic pw ph
  if [ ! -f "$E2E_TMP/corner-want.png" ]; then
    pic=$(e2e_picture FORM.D@2x StartPic.BPF) || return 1
    read -r pw ph < <(e2e_pic_size "$pic")
    convert "$pic" -crop "480x270+$((pw / 2 - 1920))+$((ph / 2 - 1080))" +repage "$E2E_TMP/corner-want.png"
  fi
  import -window root -crop 480x270+0+0 +repage "$E2E_TMP/corner.png"
  e2e_patch_matches "$E2E_TMP/corner.png" "$E2E_TMP/corner-want.png" 0 0 0 0 480 270
}
# dense_menu_like_fresh NAME: the menu at scale 2 has come, and the whole
# screen is as a fresh start at 3840x2160 showed it.
dense_menu_like_fresh() {
  e2e_wait_for 20 dense_menu_corner || return 1
  e2e_drawn "${KIOSK_WIN:-}"
  SHOT=$(e2e_shot "$1")
  same_screen "$FRESH" "$SHOT"
}
# The task banner of a ticket in the largest layout at scale 2 on a
# 3840x2160 screen (its top-left corner at 640,56).
dense_ticket_shown() {
  local task ox=640 oy=56
  task=$(e2e_picture FORM.D@2x TASK.BPF) || return 1
  import -window root -crop "224x116+$((ox + 4))+$((oy + 4))" +repage "$E2E_TMP/banner.png"
  e2e_patch_matches "$E2E_TMP/banner.png" "$task" -4 -4 0 0 224 116
}
# same_screen A B: two screenshots of the same size show the same (at most
# one pixel in 200 differs).
same_screen() {
  local ae
  ae=$(compare -metric AE -fuzz 12% "$1" "$2" null: 2>&1 || true)
  e2e_log "$(basename "$2"): ${ae%% *} pixels differ from $(basename "$1")"
  awk -v ae="$ae" -v lim="$(identify -format '%[fx:w*h/200]' "$1")" 'BEGIN { exit !(ae + 0 <= lim) }'
}
# Lines of the trainer in the log so far that hold TEXT.
logged() { grep -c -- "$1" "$E2E_SYSLOG" || true; }
# The log says why the trainer started anew, once, and its last start took
# the pixel ratio 2.
logged_start_at_2x() {
  [ "$(logged 'takes the scale 2 instead of 1: the trainer starts anew')" = 1 ] &&
    grep 'start: version' "$E2E_SYSLOG" | tail -1 | grep -q 'pixel ratio 2,'
}
# No new start since STARTS, and the keyboard and pointer held.
same_run_held() { [ "$(logged 'start: version')" = "$1" ] && holds; }
# The trainer started anew in the same process after a change of scale:
# within SECONDS, a start more than STARTS, and its window (the time taken
# is logged).
more_starts() { [ "$(logged 'start: version')" -gt "$1" ]; }
started_anew() {
  local t0=$SECONDS
  e2e_wait_until "$2" more_starts "$1" && e2e_wait_until 10 e2e_has_window Brimvale || return 1
  e2e_log "started anew and shown $((SECONDS - t0)) s after the change"
}
# A log for each X server (the last one's went with it).
fresh_syslog() {
  rm -f "$E2E_TMP/log.sock"
  e2e_syslog
}

BPFPACK=${BRIMVALE_BPFPACK:-$E2E_PROGRAM_DIR/../tools/bpfpack/bpfpack}
export BRIMVALE_BPFPACK=$BPFPACK
E2E_SHOT_POLL=0.5

# A fresh start at 3840x2160: scale 2 and its pictures. Its menu is what a
# screen grown to that size must show too.
e2e_start_x 3840 2160
fresh_syslog
e2e_start brimvale
KIOSK=$E2E_LAST_PID
e2e_wait_window Brimvale 20 || { e2e_log "no main window"; exit 1; }
e2e_check "3840x2160 at the start: the menu at scale 2" \
  eval 'e2e_wait_for 20 dense_menu_corner && e2e_drawn && menu_shown fresh-dense-menu 2x'
FRESH=$SHOT
# Shrunk on the menu: scale 1 and the 1280x1024 layout of a fresh start
# there, in the same process.
STARTS=$(logged "start: version")
resize 1280 1024
e2e_check "shrunk from 3840x2160 on the menu: started anew" started_anew "$STARTS" 20
e2e_check "shrunk from 3840x2160 on the menu: the 1280x1024 layout at scale 1" e2e_wait_for 20 menu_shown shrunk-dense-menu
e2e_check "shrunk from 3840x2160 on the menu: the window covers 1280x1024" e2e_wait_until 5 covers
e2e_check "shrunk from 3840x2160 on the menu: keyboard and pointer held" e2e_wait_until 5 holds
e2e_check "shrunk from 3840x2160 on the menu: the same process ran throughout" e2e_running "$KIOSK"
e2e_stop_x

e2e_start_x 1024 768
fresh_syslog
e2e_start brimvale
KIOSK=$E2E_LAST_PID
e2e_wait_window Brimvale 20 || { e2e_log "no main window"; exit 1; }
KIOSK_WIN=$E2E_WINDOW
e2e_check "1024x768: the start menu" e2e_wait_for 15 menu_shown start-menu

# A ticket at 1024x768, then the screen grows under it.
e2e_key Return
e2e_check "1024x768: a ticket" e2e_wait_for 15 ticket_shown_for ticket-before 1024 768
e2e_drawn "${KIOSK_WIN:-}"
BEFORE=$(e2e_shot ticket-before)
CURSOR=$(probe cursor)
resize 1920 1080
e2e_check "grown during a ticket: the window covers 1920x1080" e2e_wait_until 5 covers
e2e_drawn "${KIOSK_WIN:-}"
GROWN=$(e2e_shot grown-ticket)
e2e_check "grown during a ticket: the ticket's layout centred as it was" centre_kept "$BEFORE" "$GROWN" 900 700
e2e_check "grown during a ticket: black around it" black_around "$GROWN"
e2e_check "grown during a ticket: the pointer as it was ($CURSOR, now $(probe cursor))" [ "$(probe cursor)" = "$CURSOR" ]
e2e_check "grown during a ticket: keyboard and pointer held" holds

# Shrunk below the ticket's layout: still covered, the middle still there.
resize 800 600
e2e_check "shrunk during a ticket: the window covers 800x600" e2e_wait_until 5 covers
e2e_drawn "${KIOSK_WIN:-}"
SHRUNK=$(e2e_shot shrunk-ticket)
e2e_check "shrunk during a ticket: the ticket's middle at the middle" centre_kept "$BEFORE" "$SHRUNK" 700 500
e2e_check "shrunk during a ticket: keyboard and pointer held" holds

# Back on the menu: the 800x600 layout with its close button in place.
e2e_key Escape
e2e_check "shrunk, back on the menu: the 800x600 layout" e2e_wait_for 20 menu_shown shrunk-menu
e2e_check "shrunk, back on the menu: the close button at the top-right corner" close_button_shown

# Grown on the menu: the new layout at once.
resize 1920 1080
e2e_check "grown on the menu: the window covers 1920x1080" e2e_wait_until 5 covers
e2e_check "grown on the menu: the 1920x1080 layout at once" e2e_wait_for 20 menu_shown grown-menu
e2e_check "grown on the menu: the close button at the top-right corner" close_button_shown
e2e_check "grown on the menu: keyboard and pointer held" holds
e2e_key Return
e2e_check "grown, a new ticket: in the 1920x1080 layout" e2e_wait_for 15 ticket_shown_for grown-new-ticket 1920 1080

# Grown to a screen of another scale during a ticket: the ticket goes on,
# centred; the menu afterwards is a fresh start's at that size.
e2e_drawn "${KIOSK_WIN:-}"
BEFORE=$(e2e_shot ticket-before-dense)
STARTS=$(logged "start: version")
resize 3840 2160
e2e_check "grown to 3840x2160 during a ticket: the window covers it" e2e_wait_until 5 covers
e2e_drawn "${KIOSK_WIN:-}"
GROWN=$(e2e_shot grown-dense-ticket)
e2e_check "grown to 3840x2160 during a ticket: the ticket goes on, centred as it was" \
  centre_kept "$BEFORE" "$GROWN" 1800 1000
e2e_check "grown to 3840x2160 during a ticket: the same run, keyboard and pointer held" same_run_held "$STARTS"
e2e_key Escape
e2e_check "grown during a ticket, back on the menu: started anew" started_anew "$STARTS" 20
e2e_check "grown during a ticket, back on the menu: the menu at scale 2, as a fresh start at 3840x2160 shows it" \
  dense_menu_like_fresh grown-dense-menu
e2e_check "grown during a ticket, back on the menu: the window covers 3840x2160" e2e_wait_until 5 covers
e2e_check "grown during a ticket, back on the menu: keyboard and pointer held" e2e_wait_until 5 holds
e2e_check "the log says why, and the new start's pixel ratio" logged_start_at_2x

# Shrunk and grown again on the menu: scale 1, then 2 at once.
STARTS=$(logged "start: version")
resize 1280 1024
e2e_check "shrunk on the menu: the 1280x1024 layout at scale 1" e2e_wait_for 20 menu_shown shrunk-again-menu
STARTS=$(logged "start: version")
resize 3840 2160
e2e_check "grown on the menu to 3840x2160: started anew" started_anew "$STARTS" 20
e2e_check "grown on the menu to 3840x2160: the menu at scale 2, as a fresh start there shows it" \
  dense_menu_like_fresh grown-again-menu
e2e_check "grown on the menu to 3840x2160: keyboard and pointer held" e2e_wait_until 5 holds
e2e_key Return
e2e_check "grown on the menu to 3840x2160: a ticket at scale 2" e2e_wait_for 15 dense_ticket_shown
e2e_check "the trainer ran throughout, in one process" e2e_running "$KIOSK"
e2e_finish
