#!/usr/bin/env bash
# The installed package as an operator meets it: lintian has no errors on
# it, its menu and session entries are valid, every library the programs
# and the X11 platform plugin load and the text face come from packages it
# depends on, and the installed trainer, started by its name as the menu
# entry does, plays the loop to a ticket and back and quits with status 0.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/common.sh"

deb=$(pkg_deb)
[ -n "$deb" ] || { e2e_log "no package in $PKG_DIR (package/install.sh runs first)"; exit 1; }

# lintian: errors fail, everything else is shown.
lintian_clean() {
  local out
  out=$(lintian "$deb" 2>&1 | grep -v 'running with root privileges' || true)
  [ -z "$out" ] || e2e_log "lintian: $out"
  ! grep -q '^E:' <<<"$out"
}
e2e_check "lintian reports no errors" lintian_clean

for f in /usr/share/applications/brimvale.desktop /usr/share/applications/brimvale-soundsetup.desktop \
  /usr/share/xsessions/brimvale-kiosk.desktop /usr/share/wayland-sessions/brimvale-kiosk-wayland.desktop; do
  e2e_check "$(basename "$f") is valid" desktop-file-validate "$f"
done
session_exec_runs() {
  local exe
  exe=$(sed -n 's/^Exec=//p' "$1")
  [ -x "$exe" ]
}
e2e_check "the X session's program exists" session_exec_runs /usr/share/xsessions/brimvale-kiosk.desktop
e2e_check "the Wayland session's program exists" session_exec_runs /usr/share/wayland-sessions/brimvale-kiosk-wayland.desktop
icon_renders() { rsvg-convert -w 48 /usr/share/icons/hicolor/scalable/apps/brimvale.svg >"$E2E_TMP/icon.png"; }
e2e_check "the icon is a picture" icon_renders

# The program folder stays one unit, reached from the PATH.
e2e_check "brimvale on the PATH is the program folder's" [ "$(readlink -f "$(command -v brimvale)")" = /usr/lib/brimvale/brimvale ]
e2e_check "soundsetup on the PATH is the program folder's" [ "$(readlink -f "$(command -v soundsetup)")" = /usr/lib/brimvale/soundsetup ]
e2e_check "the question bank and the four layouts are beside it" \
  test -s /usr/lib/brimvale/Tickets.dbs -a -d /usr/lib/brimvale/FORM.A -a -d /usr/lib/brimvale/FORM.D

# On a machine with none of the build packages, only what the package
# depends on is there: every library the programs load (the X11 platform
# plugin included, which Qt opens at run time) and the font file of the
# text face must come from a package in brimvale's dependency closure.
closure() {
  # Every package the recursion reaches gets a line of its own, unindented.
  apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts --no-breaks \
    --no-replaces --no-enhances brimvale 2>/dev/null | grep -v '^ ' | tr -d '<>' | sort -u
}
CLOSURE=$(closure)
# The packages files belong to, one a line. With /usr merged, dpkg may know
# a file by its path as given or by the other one; one dpkg call per form
# (each call reads dpkg's whole database).
owners() {
  local found rest=() f
  found=$(dpkg -S "$@" 2>/dev/null || true)
  for f in "$@"; do grep -q ": $f\$" <<<"$found" || rest+=("$f"); done
  if [ ${#rest[@]} -gt 0 ]; then
    local other=()
    for f in "${rest[@]}"; do
      case $f in
        /usr/*) other+=("${f#/usr}") ;;
        *) other+=("/usr$f") ;;
      esac
    done
    found+=$'\n'$(dpkg -S "${other[@]}" 2>&1 | sed 's/^dpkg-query: no path found matching pattern \(.*\)/(none): \1/')
  fi
  grep . <<<"$found" | cut -d: -f1 | tr -d ' ' | sort -u
}
from_dependencies() {
  local libs pkg missing=0
  libs=$(for f in "$@"; do ldd "$f"; done | awk '$2 == "=>" && $3 ~ /^\// { print $3 }' | sort -u)
  # shellcheck disable=SC2086
  while read -r pkg; do
    if ! grep -qx "$pkg" <<<"$CLOSURE"; then
      e2e_log "a library from $pkg, which brimvale does not depend on"
      missing=1
    fi
  done < <(owners $libs)
  [ "$missing" -eq 0 ]
}
XCB_PLUGIN=$(dpkg -L libqt6gui6 | grep '/platforms/libqxcb\.so$' || true)
e2e_check "the libraries of brimvale, soundsetup and the xcb plugin come from its dependencies" \
  from_dependencies /usr/lib/brimvale/brimvale /usr/lib/brimvale/soundsetup "$XCB_PLUGIN"
font_from_dependencies() {
  local font
  font=$(fc-match -f '%{file}' 'Liberation Sans:bold')
  grep -qx "$(owners "$font")" <<<"$CLOSURE"
}
e2e_check "the text face comes from its dependencies" font_from_dependencies

# The installed trainer, started by name as its menu entry starts it.
e2e_start_x 1024 768
brimvale >"$E2E_TMP/brimvale.log" 2>&1 &
pid=$!
E2E_PIDS+=($pid)
e2e_check "its window appears" e2e_wait_window Brimvale 20
shot_menu() { e2e_menu_covers "$(e2e_shot installed-menu)"; }
e2e_check "the start menu covers the screen" e2e_wait_until 15 shot_menu
ticket_shown() {
  local shot pic
  shot=$(e2e_shot installed-ticket)
  pic=$(e2e_picture "$FOLDER" TASK.BPF) || return 1
  # The ticket's top banner, 70 x 36 design units of it.
  e2e_patch_matches "$shot" "$pic" "$OX" "$OY" $((OX + 2)) $((OY + 2)) \
    "$(awk -v s="$S" 'BEGIN { printf "%d", 70 * s + 0.5 }')" "$(awk -v s="$S" 'BEGIN { printf "%d", 36 * s + 0.5 }')"
}
e2e_key Return
e2e_check "Enter starts a ticket" e2e_wait_until 10 ticket_shown
e2e_key Escape
e2e_check "Esc goes back to the menu" e2e_wait_until 10 shot_menu
e2e_keys Escape
e2e_key Return
e2e_wait_exit "$pid" 15
e2e_check "Esc, Enter quits it with status 0" e2e_status_is 0

# soundsetup from the PATH opens its dialog.
SETUP_TITLE="Настройка звуковых сигналов"
soundsetup >"$E2E_TMP/soundsetup.log" 2>&1 &
spid=$!
E2E_PIDS+=($spid)
e2e_check "soundsetup opens its dialog" e2e_wait_window "$SETUP_TITLE" 15
wmctrl -c "$SETUP_TITLE" || true
e2e_wait_exit "$spid" 10
e2e_check "and closes with status 0" e2e_status_is 0
e2e_finish
