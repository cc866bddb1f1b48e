#!/usr/bin/env bash
# Where the rule note lies, at the smallest layout and at 1280x1024: the
# questions whose pictures hold the most (4, 5, 8, 9 and 10) answered
# wrongly, one after another. On each screenshot the note is on the
# question picture and none of its pixels lies in the region the question
# names as its subject; read off the screenshot (OCR), it begins with the
# learner's answer and the right one. The program runs from a copy of the
# program folder whose bank keeps every question's variants in stored
# order, so that the keys know which variant is wrong.
source "$(dirname "$0")/lib.sh"

command -v tesseract >/dev/null || { e2e_log "tesseract not found (scripts/install-deps.sh installs it)"; exit 1; }
SOURCE=$E2E_BANK_SOURCE
e2e_stored_order_copy
COPY=$E2E_STORED_ORDER_COPY
# One line a question: its picture, 1 for a 4:3 one, the design size of
# its picture, its right variant and its subject (x y w h).
mapfile -t QUESTIONS < <(python3 -c '
import json, sys
for q in json.load(open(sys.argv[1]))["questions"]:
    w, h = (530, 398) if q["Aspect_43"] == 1 and not q["VarGraph"] else (790, 240)
    print(q["Graph"], q["Aspect_43"], w, h, q["RightAnswer"], q.get("Subject", ""))' "$SOURCE")
E2E_PROGRAM_DIR=$COPY

# The colours only the note draws: its edge, its clause and the right
# answer, the learner's answer.
NOTE_COLOURS=("rgb(71,204,201)" "rgb(17,110,108)" "rgb(176,0,32)")

# note_mask SHOT X Y W H OUT: the W x H patch at (X, Y), white where the
# note's colours are, black elsewhere.
note_mask() {
  local args=(-fill "rgb(1,2,3)" -opaque white -fill white) c
  for c in "${NOTE_COLOURS[@]}"; do args+=(-opaque "$c"); done
  convert "$1" -crop "${4}x${5}+${2}+${3}" +repage "${args[@]}" -fill black +opaque white "$6"
}
# note_pixels SHOT X Y W H: how many of the patch's pixels are the note's.
note_pixels() {
  note_mask "$@" "$E2E_TMP/mask.png"
  convert "$E2E_TMP/mask.png" -format '%[fx:round(mean*w*h)]' info:
}

# Sets PX PY PW PH (the question picture on the screen) and SX SY SW SH
# (its subject) for question $1 at the current layout.
place_question() {
  local graph aspect dw dh right x y w h pic
  read -r graph aspect dw dh right x y w h <<<"${QUESTIONS[$(($1 - 1))]}"
  pic=$(e2e_picture "$FOLDER" "$graph.BPF") || return 1
  read -r PW PH < <(identify -format '%w %h\n' "$pic")
  PY=$((OY + $(R 122)))
  if [ "$aspect" = 1 ]; then PX=$((OX + $(R 5))); else PX=$((W / 2 - PW / 2)); fi
  read -r SX SY SW SH < <(python3 -c "
import math
kx, ky = $PW / $dw, $PH / $dh
l, t = math.floor($x * kx), math.floor($y * ky)
r, b = math.ceil(($x + $w) * kx), math.ceil(($y + $h) * ky)
print($PX + l, $PY + t, r - l, b - t)")
  WRONG=$((right == 1 ? 2 : 1))
}

note_on_picture() {
  LAST_SHOT=$(e2e_shot "$1")
  [ "$(note_pixels "$LAST_SHOT" "$PX" "$PY" "$PW" "$PH")" -gt 200 ]
}
subject_free() {
  local n
  n=$(note_pixels "$LAST_SHOT" "$SX" "$SY" "$SW" "$SH")
  e2e_log "note pixels over the subject ${SW}x${SH}+${SX}+${SY}: $n"
  [ "$n" -eq 0 ]
}
# The note's text, read from the note's own box on the screenshot.
note_reads() {
  local box text
  note_mask "$LAST_SHOT" "$PX" "$PY" "$PW" "$PH" "$E2E_TMP/mask.png"
  box=$(convert "$E2E_TMP/mask.png" -trim -format '%w %h %X %Y' info: | tr -d '+')
  read -r bw bh bx by <<<"$box"
  convert "$LAST_SHOT" -crop "${bw}x${bh}+$((PX + bx))+$((PY + by))" +repage -resize 300% "$E2E_TMP/note.png"
  text=$(tesseract "$E2E_TMP/note.png" stdout -l rus --psm 6 2>/dev/null | tr '\n' ' ')
  e2e_log "the note reads: $text"
  grep -q "Ваш ответ" <<<"$text" && grep -q "Правильный ответ" <<<"$text"
}

one_size() {
  local run="${1}x${2}" n
  e2e_layout_for "$1" "$2"
  e2e_start_ticket "$W" "$H"
  local program=$E2E_LAST_PID
  for n in 1 2 3 4 5 6 7 8 9 10; do
    case $n in
      4 | 5 | 8 | 9 | 10) ;;
      *) e2e_keys Return; continue ;;   # skipped
    esac
    place_question "$n"
    e2e_keys "$WRONG" Return
    e2e_check "$run: a wrong answer to question $n shows its note on the picture" \
      e2e_wait_for 10 note_on_picture "$run-q$n"
    e2e_check "$run: question $n's note leaves its subject free" subject_free
    e2e_check "$run: question $n's note begins with both answers in words" note_reads
    e2e_keys Return   # Continue
  done
  kill -TERM "$program"
  e2e_wait_until 10 e2e_ended "$program" || true
  e2e_stop_x
}

one_size 800 600
one_size 1280 1024
e2e_finish
