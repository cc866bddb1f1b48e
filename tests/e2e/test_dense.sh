#!/usr/bin/env bash
# Dense monitors (3840x2160 and 2560x1440): the trainer fills them with its
# largest layout, scaled by 2 and by 4/3, with pictures drawn for that scale.
# The window covers the monitor; the menu, a ticket and the results leave no
# black at the screen's edges; the full-screen pictures and the task banner
# match the dense picture files pixel for pixel at their scaled places (the
# plain pictures blown up would not); the pointer is centred; a press
# dragged off the start button starts nothing; clicks on the start button
# and on a text and a graphic variant at their scaled places act on
# exactly that control. Screenshots are few: these screens are big.
source "$(dirname "$0")/lib.sh"

BPFPACK=${BRIMVALE_BPFPACK:-$E2E_PROGRAM_DIR/../tools/bpfpack/bpfpack}
[ -x "$BPFPACK" ] || { e2e_log "bpfpack not found at $BPFPACK (build the bpfpack target)"; exit 1; }
export BRIMVALE_BPFPACK=$BPFPACK

# The monitor W x H, its factor NUM/DEN and the dense folder; the logical
# monitor and the 1280x1024 layout centred on it.
setup_size() {
  W=$1 H=$2 NUM=$3 DEN=$4 DENSE=$5
  LW=$((W * DEN / NUM)) LH=$((H * DEN / NUM))
  OX=$((LW / 2 - 640)) OY=$((LH / 2 - 512))
  PICS="$E2E_TMP/$DENSE"
  mkdir -p "$PICS"
  local n
  for n in StartPic TASK FINISH BtnRetry; do
    cp "$(e2e_picture "$DENSE" "$n.BPF")" "$PICS/$n.png" && cp "$(e2e_picture FORM.D "$n.BPF")" "$PICS/$n-plain.png" ||
      exit 1
  done
}
# Design units to logical pixels of the 1280x1024 layout (halves to even),
# and logical pixels to device pixels (the toolkit rounds to the nearest).
R() { python3 -c "print(round($1 * 1.6))"; }
D() { python3 -c "import math; print(math.floor($1 * $NUM / $DEN + 0.5))"; }

# differing SHOT PICTURE PX PY SX SY W H: pixels of the screenshot's W x H
# patch at (SX, SY) that differ from the picture placed at (PX, PY).
differing() {
  local a="$E2E_TMP/patch-a.png" b="$E2E_TMP/patch-b.png"
  convert "$1" -crop "${7}x${8}+${5}+${6}" +repage "$a"
  convert "$2" -background black -flatten -crop "${7}x${8}+$(($5 - $3))+$(($6 - $4))" +repage "$b"
  compare -metric AE -fuzz 3% "$a" "$b" null: 2>&1 | awk '{ printf "%d", $1 }' || true
}
# The dense picture matches pixel for pixel (one in a thousand may differ);
# the plain picture blown up to the same size does not, which shows the
# check can tell a sharp picture from a blurred one.
sharp_at_place() {
  local shot=$1 name=$2 px=$3 py=$4 sx=$5 sy=$6 w=$7 h=$8 dense plain
  dense=$(differing "$shot" "$PICS/$name.png" "$px" "$py" "$sx" "$sy" "$w" "$h")
  convert "$PICS/$name-plain.png" -resize "$((NUM * 100 / DEN))%" "$E2E_TMP/up.png"
  plain=$(differing "$shot" "$E2E_TMP/up.png" "$px" "$py" "$sx" "$sy" "$w" "$h")
  e2e_log "$name: $dense of $((w * h)) pixels differ from the dense picture, $plain from the plain one blown up"
  [ "$dense" -le $((w * h / 1000)) ] && [ "$plain" -gt $((w * h / 200)) ]
}

# Pure black pixels in a 4-pixel frame around the screen.
black_at_edges() {
  convert "$1" -fill white -draw "rectangle 4,4 $((W - 5)),$((H - 5))" -fill white +opaque '#000000' \
    -format '%[fx:round((1 - mean) * w * h)]' info:
}
covered() { [ "$(black_at_edges "$1")" -eq 0 ]; }

# A small region of the screen, for polling.
region() { import -window root -crop "${3}x${4}+${1}+${2}" +repage "$5"; }

# The menu's background: StartPic centred on the logical monitor.
menu_patch_matches() {
  local f="$E2E_TMP/menu-region.png" top
  top=$(D $((LH / 2 - 600)))
  region 20 20 $((W / 5)) $((H / 6)) "$f"
  [ "$(differing "$f" "$PICS/StartPic.png" $((0 - 20)) $((top - 20)) 0 0 $((W / 5)) $((H / 6)))" -le $((W * H / 30000)) ]
}
# The task banner at the layout's top-left.
banner_patch_matches() {
  local f="$E2E_TMP/banner-region.png" x y
  x=$(D $OX) y=$(D $OY)
  region $((x + 4)) $((y + 4)) "$(D "$(R 55)")" "$(D "$(R 36)")" "$f"
  [ "$(differing "$f" "$PICS/TASK.png" -4 -4 0 0 "$(D "$(R 55)")" "$(D "$(R 36)")")" -le 20 ]
}
# The results table: FINISH centred on the logical monitor.
results_patch_matches() {
  local f="$E2E_TMP/results-region.png" x y
  x=$(D $((OX + $(R 40)))) y=$(D $((OY + $(R 10))))
  region "$x" "$y" "$(D "$(R 200)")" "$(D "$(R 40)")" "$f"
  [ "$(differing "$f" "$PICS/FINISH.png" $((0 - x)) $(($(D $((LH / 2 - 600))) - y)) 0 0 "$(D "$(R 200)")" "$(D "$(R 40)")")" -le 20 ]
}

# The restart button, the first cell of its strip, at its place below the
# results table.
restart_patch_matches() {
  local f="$E2E_TMP/restart-region.png" x y cw ch
  read -r cw ch < <(e2e_pic_size "$PICS/BtnRetry.png")
  ch=$((ch / 4))
  x=$(D $((OX + $(R 470)))) y=$(D $((LH / 2 + $(R 191))))
  region $((x + cw / 4)) $((y + ch / 4)) $((cw / 2)) $((ch / 2)) "$f"
  [ "$(differing "$f" "$PICS/BtnRetry.png" $((0 - cw / 4)) $((0 - ch / 4)) 0 0 $((cw / 2)) $((ch / 2)))" -le $((cw * ch / 80)) ]
}
covers_monitor() { [ "$(e2e_geometry "$E2E_WINDOW")" = "0 0 $W $H" ]; }
pointer_centred() {
  [ "$(xdotool getmouselocation --shell | grep -E '^(X|Y)=' | tr '\n' ' ')" = "X=$((W / 2)) Y=$((H / 2)) " ]
}

# Screenshots of these screens are big: poll them less often.
E2E_SHOT_POLL=0.5

# changed_centre BEFORE AFTER: "x y", the middle of the box around the
# pixels that changed between two shots of the same region.
changed_centre() {
  local d="$E2E_TMP/changed.png" box w h x y
  compare -fuzz 10% "$1" "$2" -compose Src -highlight-color white -lowlight-color black "$d" 2>/dev/null || true
  box=$(convert "$d" -trim -format '%w %h %X %Y' info: 2>/dev/null)
  read -r w h x y <<<"$box"
  echo "$((x + w / 2)) $((y + h / 2))"
}
near() { [ $(($1 - $2)) -le "$3" ] && [ $(($2 - $1)) -le "$3" ]; }

# click_selects NAME RX RY RW RH CX CY EX EY TX TY: with the region
# (device pixels) shot before, a click at (CX, CY) changes it around
# (EX, EY), the scaled place of the variant clicked: nearer to it than to
# its neighbours, TX across and TY down.
click_selects() {
  local name=$1 rx=$2 ry=$3 rw=$4 rh=$5 cx=$6 cy=$7 ex=$8 ey=$9 tx=${10} ty=${11} before after got
  before="$E2E_TMP/$name-before.png" after="$E2E_TMP/$name-after.png"
  region "$rx" "$ry" "$rw" "$rh" "$before"
  e2e_click "$cx" "$cy"
  e2e_drawn
  region "$rx" "$ry" "$rw" "$rh" "$after"
  got=$(changed_centre "$before" "$after")
  e2e_log "$name: the change is centred at $got (region), the variant at $((ex - rx)) $((ey - ry))"
  near "${got% *}" $((ex - rx)) "$tx" && near "${got#* }" $((ey - ry)) "$ty"
}

dense_at() {
  setup_size "$@"
  e2e_start_x "$W" "$H"
  e2e_start brimvale
  local pid=$E2E_LAST_PID shot
  e2e_check "main window at ${W}x${H}" e2e_wait_window Brimvale 20
  e2e_check "it covers the whole monitor" e2e_wait_until 20 covers_monitor

  e2e_check "the menu follows the logo" e2e_wait_for 30 menu_patch_matches
  e2e_check "the pointer is centred on the monitor" e2e_wait_until 20 pointer_centred
  shot=$(e2e_shot "menu-${W}x${H}")
  e2e_check "menu: no black at the screen's edges" covered "$shot"
  e2e_check "menu: the background is the dense picture at its place" \
    sharp_at_place "$shot" StartPic 0 "$(D $((LH / 2 - 600)))" "$(D 100)" "$(D 100)" "$(D 600)" "$(D 300)"

  # The start button, at its scaled place: a press dragged off it starts
  # nothing, a click starts a ticket.
  local bx by
  bx=$(D $((OX + $(R 533) + $(R 60)))) by=$(D $((LH / 2 + $(R 114) + $(R 20))))
  xdotool mousemove "$bx" "$by" sleep 0.3 mousedown 1 sleep 0.3 mousemove $((W / 4)) $((H / 4)) sleep 0.3 mouseup 1
  e2e_hold 4.5 "longer than the start signal before a ticket shows"
  e2e_check "a press dragged off the start button starts nothing" menu_patch_matches
  e2e_click "$bx" "$by"
  e2e_check "a click on the start button starts a ticket" e2e_wait_for 30 banner_patch_matches
  e2e_drawn

  # Question 1: text variants right of a 4:3 picture, variant 1 on one
  # line, so variant 2's label starts a row's pitch lower. A click on it
  # colours and frames that row.
  local top1=$((OY + $(R 117) + $(R 40))) vx=$((OX + $(R 547)))
  local row2=$((top1 + $(R 30) + $(R 15)))
  e2e_check "a click on text variant 2 at its scaled place selects it" \
    click_selects text "$(D $((vx - $(R 20))))" "$(D $((top1 - $(R 10))))" "$(D "$(R 260)")" "$(D "$(R 160)")" \
    "$(D $((vx + $(R 40))))" "$(D $row2)" "$(D $((vx + $(R 109))))" "$(D $row2)" "$(D "$(R 40)")" "$(D "$(R 12)")"
  # Answered, on to question 2, which is skipped (nothing selected).
  e2e_keys Return Return Return

  # Question 3: five graphic variants under the wide picture, in slots of
  # a fifth of its width; the frame goes round the slot clicked.
  local qx=$((LW / 2 - $(R 790) / 2)) slot=$(($(R 790) / 5)) gy=$((OY + $(R 370)))
  e2e_check "a click on graphic variant 2 at its scaled place selects it" \
    click_selects graphic "$(D "$qx")" "$(D $((gy - $(R 4))))" "$(D "$(R 790)")" "$(D "$(R 158)")" \
    "$(D $((qx + slot + $(R 75))))" "$(D $((gy + $(R 75))))" "$(D $((qx + slot + $(R 75))))" "$(D $((gy + $(R 75))))" \
    "$(D $((slot / 2 - 1)))" "$(D "$(R 20)")"
  e2e_keys Return
  # Answered: the marks over the variants, the bottom panel's verdict.
  shot=$(e2e_shot "ticket-${W}x${H}")
  e2e_check "ticket: no black at the screen's edges" covered "$shot"
  e2e_check "ticket: the task banner is the dense picture at its place" \
    sharp_at_place "$shot" TASK "$(D $OX)" "$(D $OY)" "$(D $((OX + 4)))" "$(D $((OY + 4)))" "$(D "$(R 55)")" "$(D "$(R 36)")"
  e2e_keys Return

  local i
  for i in $(seq 1 8); do e2e_keys 1 Return Return; done
  e2e_check "ten answers show the results" e2e_wait_for 30 results_patch_matches
  e2e_check "the restart button comes after a second" e2e_wait_for 30 restart_patch_matches
  shot=$(e2e_shot "results-${W}x${H}")
  e2e_check "results: no black at the screen's edges" covered "$shot"
  e2e_check "results: the table is the dense picture at its place" \
    sharp_at_place "$shot" FINISH 0 "$(D $((LH / 2 - 600)))" "$(D $((OX + $(R 40))))" "$(D $((LH / 2 - $(R 250))))" \
    "$(D "$(R 300)")" "$(D "$(R 60)")"

  kill -TERM "$pid"
  e2e_wait_exit "$pid" 10
  e2e_check "SIGTERM ends it with status 0" e2e_status_is 0
  e2e_stop_x
}

dense_at 3840 2160 2 1 "FORM.D@2x"
dense_at 2560 1440 4 3 "FORM.D@1.33x"
e2e_finish
