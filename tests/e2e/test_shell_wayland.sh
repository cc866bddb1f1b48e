#!/usr/bin/env bash
# In a Wayland session the program still runs as the X11 program it is
# (through XWayland there): here the session names a Wayland display that
# does not exist, with Qt's Wayland plugin installed, and the program must
# come up on the X server all the same.
source "$(dirname "$0")/lib.sh"

ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
  { e2e_log "Qt's Wayland plugin missing (scripts/install-deps.sh: qt6-wayland)"; exit 1; }

e2e_start_x 1024 768
SESSIONS=(
  "WAYLAND_DISPLAY=wayland-brimvale-none XDG_SESSION_TYPE=wayland"
  "WAYLAND_DISPLAY=wayland-brimvale-none XDG_SESSION_TYPE=wayland QT_QPA_PLATFORM=wayland"
)
has_class() { xprop -id "$1" WM_CLASS 2>/dev/null | grep -q '"TFormMain"'; }
for session in "${SESSIONS[@]}"; do
  # shellcheck disable=SC2086 # the row is a list of assignments
  env $session "$E2E_PROGRAM_DIR/brimvale" >>"$E2E_TMP/brimvale.log" 2>&1 &
  pid=$!
  E2E_PIDS+=($pid)
  e2e_check "$session: the main window comes up" e2e_wait_window Brimvale 20
  e2e_check "$session: as the X window other copies look for" has_class "$E2E_WINDOW"
  kill -TERM "$pid" 2>/dev/null || true
  e2e_wait_exit "$pid" 5
  e2e_check "$session: SIGTERM ends it with status 0" e2e_status_is 0
done
e2e_finish
