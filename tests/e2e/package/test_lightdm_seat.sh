#!/usr/bin/env bash
# The kiosk seat under a real display manager, set up as the README tells
# the operator: LightDM's automatic login of a kiosk user into the
# "brimvale-kiosk" session, on Xorg with the dummy video driver at
# 1280x1024. Automatic login gives a trainer that covers the screen; a
# learner's quit (Esc, Enter: "Да" is preselected) brings a new trainer
# within 15 s; six quick crashes bring one back within 30 s; the session
# script's lines reach the system log (a socket standing in for /dev/log).
#
# LightDM and the dummy driver are installed here only when missing and
# purged again at the end, also on a failure, with the users, groups and
# files their installation made: a machine that runs the tests must not be
# left with a display manager. LightDM runs directly (no systemd), on a
# system D-Bus started here where none runs; it copes without logind.
#
# It compares the whole machine (packages, users, /etc) before and after,
# and puts back what changed: it runs alone (ctest's RUN_SERIAL), never
# beside other package tests, or it would undo their work.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/common.sh"
pkg_need_root

[ -f /usr/share/xsessions/brimvale-kiosk.desktop ] || { e2e_log "FAIL: no kiosk session installed"; exit 1; }
USER_NAME=brimvale-dm-test
if id "$USER_NAME" >/dev/null 2>&1; then
  e2e_log "FAIL: the user $USER_NAME is already there; an interrupted run left it (userdel -r $USER_NAME)"
  exit 1
fi
if [ -e /etc/brimvale/session.conf ] && grep -q end-session /etc/brimvale/session.conf; then
  e2e_log "note: /etc/brimvale/session.conf makes a quit end the session"
fi

W=1280 H=1024
WORK=$(mktemp -d /tmp/brimvale-lightdm.XXXXXX)
chmod 755 "$WORK"
# The state holds a copy of /etc, shadow files included: root's alone.
STATE=$WORK/state
mkdir -m 700 "$STATE"
FAILS_AT_END=0

# --- What the machine has before ---------------------------------------------
pkg_list >"$STATE/packages.before"
names() { cut -d: -f1 "$1" | sort; }
for f in passwd group; do names /etc/$f >"$STATE/$f.before"; done
# /etc's files with their sums, its links with their targets, its folders.
etc_sums() { (cd / && find etc -xdev -type f -print0 | sort -z | xargs -0 md5sum); }
etc_links() { find /etc -xdev -type l -printf '%p %l\n' | sort; }
etc_dirs() { find /etc -xdev -type d | sort; }
etc_sums >"$STATE/etc.before"
etc_links >"$STATE/etclinks.before"
etc_dirs >"$STATE/etcdirs.before"
tar -C / -cpf "$STATE/etc.tar" etc 2>/dev/null || true
# Login records LightDM writes (utmp/wtmp) and folders its package makes.
LOGIN_RECORDS=(/var/log/wtmp /var/log/btmp /var/log/lastlog)
for f in "${LOGIN_RECORDS[@]}"; do
  if [ -f "$f" ]; then cp -p "$f" "$STATE/$(basename "$f")"; fi
done
VAR_DIRS=(/var/lib/lightdm /var/lib/lightdm-data /var/log/lightdm /var/cache/lightdm /run/lightdm)
for d in "${VAR_DIRS[@]}"; do [ -e "$d" ] && echo "$d"; done >"$STATE/dirs.before"

INSTALLED=()
DBUS_PID=""
LIGHTDM_PID=""
LISTENER_PID=""

restore_machine() {
  local p d f
  if [ -n "$LIGHTDM_PID" ] && kill -0 "$LIGHTDM_PID" 2>/dev/null; then
    kill -TERM "$LIGHTDM_PID" 2>/dev/null || true
    e2e_wait_until 15 e2e_ended "$LIGHTDM_PID" || kill -KILL "$LIGHTDM_PID" 2>/dev/null || true
  fi
  [ -n "$XORG_PID" ] && kill -KILL "$XORG_PID" 2>/dev/null || true
  # Everything the test user runs is this test's.
  if id "$USER_NAME" >/dev/null 2>&1; then
    for p in $(pgrep -u "$USER_NAME" || true); do kill -KILL "$p" 2>/dev/null || true; done
    e2e_wait_until 5 [ -z "$(pgrep -u "$USER_NAME" || true)" ] || true
  fi
  if [ -n "$DBUS_PID" ]; then
    kill -TERM "$DBUS_PID" 2>/dev/null || true
    e2e_wait_until 5 e2e_ended "$DBUS_PID" || true
    rm -f /run/dbus/pid /run/dbus/system_bus_socket
  fi
  if id "$USER_NAME" >/dev/null 2>&1; then
    userdel -r "$USER_NAME" 2>/dev/null || userdel "$USER_NAME" || { e2e_log "FAIL: could not remove the user $USER_NAME"; FAILS_AT_END=1; }
  fi
  rm -rf "/var/lib/lightdm-data/$USER_NAME"
  if [ ${#INSTALLED[@]} -gt 0 ]; then
    local present=()
    for p in "${INSTALLED[@]}"; do
      dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null | grep -q '^[ihrc]' && present+=("$p")
    done
    [ ${#present[@]} -eq 0 ] || pkg_apt purge "${present[@]}" >"$WORK/purge.log" 2>&1 ||
      { tail -20 "$WORK/purge.log"; e2e_log "FAIL: could not purge ${present[*]}"; FAILS_AT_END=1; }
  fi
  # Users and groups the packages' scripts made (lightdm, and udev's
  # system groups), which their purge keeps.
  for u in $(comm -13 "$STATE/passwd.before" <(names /etc/passwd)); do
    e2e_log "removing the user $u the installation made"
    userdel "$u" || FAILS_AT_END=1
  done
  for g in $(comm -13 "$STATE/group.before" <(names /etc/group)); do
    e2e_log "removing the group $g the installation made"
    groupdel "$g" || FAILS_AT_END=1
  done
  for d in "${VAR_DIRS[@]}"; do
    grep -qx "$d" "$STATE/dirs.before" || rm -rf "$d"
  done
  for f in "${LOGIN_RECORDS[@]}"; do
    if [ -f "$STATE/$(basename "$f")" ]; then
      cat "$STATE/$(basename "$f")" >"$f" && touch -r "$STATE/$(basename "$f")" "$f"
    else
      rm -f "$f"
    fi
  done
  # /etc as it was: files made are removed, files changed are put back.
  local added changed
  added=$(comm -13 <(awk '{print $2}' "$STATE/etc.before" | sort) <(etc_sums | awk '{print $2}' | sort))
  changed=$(diff <(etc_sums) "$STATE/etc.before" | sed -n 's/^> [0-9a-f]*  //p')
  for f in $added; do
    e2e_log "removing /$f the installation made"
    rm -f "/$f"
  done
  for f in $changed; do
    e2e_log "putting back /$f the installation changed"
    tar -C / -xpf "$STATE/etc.tar" "$f" || FAILS_AT_END=1
  done
  # Links (display-manager.service) and empty folders it made.
  for l in $(comm -13 <(cut -d' ' -f1 "$STATE/etclinks.before") <(etc_links | cut -d' ' -f1)); do
    e2e_log "removing the link $l the installation made"
    rm -f "$l"
  done
  for d in $(comm -13 "$STATE/etcdirs.before" <(etc_dirs) | sort -r); do
    rmdir "$d" 2>/dev/null && e2e_log "removed the folder $d the installation made"
  done
  if ! diff "$STATE/etc.before" <(etc_sums) || ! diff "$STATE/etclinks.before" <(etc_links) ||
    ! diff "$STATE/etcdirs.before" <(etc_dirs); then
    e2e_log "FAIL: /etc differs from before (< before, > after)"
    FAILS_AT_END=1
  fi
  if ! diff "$STATE/packages.before" <(pkg_list); then
    e2e_log "FAIL: the packages differ from before (< before, > after)"
    FAILS_AT_END=1
  fi
}
cleanup() {
  local status=$?
  # Every step of the restore runs, whatever fails before it.
  set +e +o pipefail
  restore_machine
  e2e_cleanup
  rm -rf "$WORK"
  if [ "$FAILS_AT_END" -ne 0 ]; then
    e2e_log "FAIL: the machine is not as it was"
    status=1
  else
    e2e_log "ok: the machine has the packages, users and files it had"
  fi
  exit "$status"
}
trap cleanup EXIT
XORG_PID=""

# --- LightDM and the dummy driver, where missing -------------------------------
wanted=()
for p in lightdm xserver-xorg-video-dummy; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || wanted+=("$p")
done
if [ ${#wanted[@]} -gt 0 ]; then
  plan() { apt-get install -s --no-install-recommends "$@" 2>/dev/null | awk '$1 == "Inst"'; }
  pins=()
  # Never upgrade what the machine has: a package new here that the
  # archive has in the version of an installed one (udev beside the
  # installed libudev1) is taken in that version.
  if plan "${wanted[@]}" | grep -q '^Inst [^ ]* \['; then
    olds=$(plan "${wanted[@]}" | sed -n 's/^Inst [^ ]* \[\([^]]*\)\].*/\1/p' | sort -u)
    for n in $(plan "${wanted[@]}" | awk '$3 !~ /^\[/ { print $2 }'); do
      for v in $olds; do
        if apt-cache madison "$n" | awk -F'|' '{gsub(/ /, "", $2); print $2}' | grep -qxF "$v"; then
          pins+=("$n=$v")
          break
        fi
      done
    done
  fi
  if plan "${wanted[@]}" "${pins[@]}" | grep '^Inst [^ ]* \['; then
    e2e_log "FAIL: installing ${wanted[*]} would upgrade the packages above; the test changes no installed package"
    exit 1
  fi
  mapfile -t INSTALLED < <(plan "${wanted[@]}" "${pins[@]}" | awk '{ print $2 }')
  e2e_log "installing ${INSTALLED[*]} (${pins[*]:-no pins})"
  pkg_apt install --no-install-recommends "${wanted[@]}" "${pins[@]}" >"$WORK/install.log" 2>&1 ||
    { tail -30 "$WORK/install.log"; e2e_log "FAIL: could not install ${wanted[*]}"; exit 1; }
fi

# --- The test user, its log socket, and the configuration ----------------------
useradd --create-home --home-dir "$WORK/home" --shell /bin/bash "$USER_NAME"
as_user() { runuser -u "$USER_NAME" -- "$@"; }
# The socket standing in for /dev/log must be the session user's own (the
# session script ignores any other); Xsession reads ~/.xsessionrc.
LOG_SOCKET=$WORK/home/log.sock
SYSLOG=$WORK/syslog.txt
touch "$SYSLOG" && chown "$USER_NAME:" "$SYSLOG"
as_user python3 - "$LOG_SOCKET" "$SYSLOG" <<'PY' &
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
s.bind(sys.argv[1])
with open(sys.argv[2], "ab", buffering=0) as out:
    while True:
        out.write(s.recv(65536).rstrip(b"\0") + b"\n")
PY
LISTENER_PID=$!
E2E_PIDS+=($LISTENER_PID)
e2e_wait_until 20 test -S "$LOG_SOCKET" || { e2e_log "FAIL: no log socket"; exit 1; }
echo "export BRIMVALE_LOG_SOCKET=$LOG_SOCKET" >"$WORK/home/.xsessionrc"
chown "$USER_NAME:" "$WORK/home/.xsessionrc"

# The dummy driver's screen. LightDM runs the X server as root, which may
# read a configuration from any path.
cat >"$WORK/dummy.conf" <<EOF
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 16384
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "${W}x${H}" 108.00 1280 1328 1440 1688 1024 1025 1028 1066 +hsync +vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "${W}x${H}"
    Virtual $W $H
  EndSubSection
EndSection
Section "ServerFlags"
  Option "AutoAddDevices" "false"
EndSection
EOF
# The README's lines, in a configuration of the test's own (LightDM reads
# it after its packaged defaults, as it reads /etc/lightdm/lightdm.conf).
cat >"$WORK/lightdm.conf" <<EOF
[Seat:*]
xserver-command=X -config $WORK/dummy.conf
autologin-user=$USER_NAME
autologin-session=brimvale-kiosk
EOF

# --- A system bus where none runs, and LightDM --------------------------------
if [ ! -S /run/dbus/system_bus_socket ] || ! dbus-send --system --dest=org.freedesktop.DBus --print-reply / org.freedesktop.DBus.GetId >/dev/null 2>&1; then
  rm -f /run/dbus/system_bus_socket /run/dbus/pid
  mkdir -p /run/dbus
  DBUS_PID=$(dbus-daemon --system --fork --print-pid) || { e2e_log "FAIL: no system bus"; exit 1; }
  e2e_log "started a system bus (pid $DBUS_PID)"
fi
mkdir -p "$WORK/run" "$WORK/log" "$WORK/cache"
T0=$SECONDS
lightdm --config "$WORK/lightdm.conf" -d --log-dir "$WORK/log" --run-dir "$WORK/run" --cache-dir "$WORK/cache" \
  >"$WORK/lightdm.out" 2>&1 &
LIGHTDM_PID=$!

trainer() { pgrep -u "$USER_NAME" -x brimvale || true; }
one_trainer() { [ "$(trainer | wc -w)" = 1 ]; }
e2e_check "automatic login starts a trainer" e2e_wait_until 30 one_trainer
e2e_log "trainer up $((SECONDS - T0)) s after LightDM's start"
XORG_PID=$(pgrep -P "$LIGHTDM_PID" -x Xorg || true)
# The display LightDM gave the session, and the server's authority file
# LightDM wrote for it (under its run folder, root/:N).
DISPLAY=$(tr '\0' '\n' <"/proc/$(trainer | head -1)/environ" | sed -n 's/^DISPLAY=//p')
export DISPLAY XAUTHORITY="$WORK/run/root/$DISPLAY"
e2e_log "display $DISPLAY, authority $XAUTHORITY"

covers_screen() {
  local win
  win=$(xdotool search --onlyvisible --name '^Brimvale$' 2>/dev/null | head -1)
  [ -n "$win" ] && [ "$(e2e_geometry "$win")" = "0 0 $W $H" ]
}
root_size() { xwininfo -root | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }
menu_covers() { e2e_menu_covers "$(e2e_shot "$1")"; }
trainer_up() {
  e2e_check "$1: a trainer's window covers the ${W}x${H} screen" e2e_wait_until 20 covers_screen
  e2e_check "$1: the start menu fills the screen" e2e_wait_for 15 menu_covers "$1"
}

e2e_check "the dummy driver's screen is ${W}x${H}" [ "$(root_size)" = "${W}x$H" ]
trainer_up login
FIRST=$(trainer)

# A learner's quit: Esc on the start menu, then Enter on the preselected "Да".
xdotool key Escape
e2e_drawn
xdotool key Return
e2e_check "the quit ends the trainer" e2e_wait_until 10 e2e_ended "$FIRST"
t0=$SECONDS
new_after() { local t; t=$(trainer); [ -n "$t" ] && [ "$t" != "$1" ]; }
e2e_check "after the quit a new trainer comes within 15 s" e2e_wait_until 15 new_after "$FIRST"
e2e_log "new trainer $((SECONDS - t0)) s after the quit"
trainer_up after-quit

# Six quick crashes: each new trainer is killed as soon as it is there.
e2e_crash_trainers 6
e2e_check "six trainers crashed" [ "$CRASHED" = 6 ]
t0=$SECONDS
e2e_check "six quick crashes: a trainer is back within 30 s" e2e_wait_until 30 new_after "$LAST"
e2e_log "back $((SECONDS - t0)) s after the sixth crash"
trainer_up after-crashes

# The session script's lines, and the trainer's, in the system log.
logged() { grep -q "brimvale.*$1" "$SYSLOG"; }
e2e_check "the system log has the restart after the quit" logged "session: the trainer was quit; starting it again"
e2e_check "the system log has the restarts after crashes" logged "session: the trainer ended with status"
e2e_check "the system log has the give-up" logged "session: .*giving up"
e2e_check "the system log has the restart after the rest" logged "session: starting the trainer again after the rest"
e2e_log "the system log's lines:"
sed 's/^/    /' "$SYSLOG"
e2e_check "the session's stderr reaches ~/.xsession-errors" grep -q "brimvale-session: " "$WORK/home/.xsession-errors"
if [ "$E2E_FAILS" -gt 0 ]; then
  e2e_log "LightDM's log:"
  tail -40 "$WORK/lightdm.out" | sed 's/^/    /'
  tail -20 "$WORK/home/.xsession-errors" | sed 's/^/    /'
fi
e2e_finish
