#!/usr/bin/env bash
# Contact sheets of the rendered art, one PNG per layout, for looking at.
#   tools/artrender/contact-sheets.sh <build-dir> [out-dir]
# Transparent pictures are shown on a checkerboard so their edges show.
set -euo pipefail
build=${1:?build dir}
out=${2:-$build/art/sheets}
mkdir -p "$out"
for l in A B C D; do
  dir="$build/art/FORM.$l"
  [ -d "$dir" ] || continue
  mapfile -t files < <(ls "$dir"/*.png "$dir"/*.bmp 2>/dev/null | sort)
  [ ${#files[@]} -gt 0 ] || continue
  montage -label '%f %wx%h' "${files[@]}" -texture pattern:checkerboard \
    -tile 5x -geometry '+8+8' -pointsize 12 -background '#dddddd' "$out/FORM.$l.png"
  echo "$out/FORM.$l.png"
done
