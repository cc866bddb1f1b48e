#!/usr/bin/env bash
# A seat set up by the package's own questions: a preseed file for a whole
# room, answered before a noninteractive install, makes the kiosk user (in
# the audio group), LightDM's automatic login, the VT switch file, the
# session's settings and the kiosk user's sound choice (written as that
# user). dpkg-reconfigure with other answers undoes what the old ones made:
# no automatic login is left once it is turned off. A purge leaves no file
# of the package; the kiosk user and its home stay, as Debian's do.
#
# It purges and installs the package again (so it runs alone), and puts
# back the package as the other tests had it, and /etc and the users as
# they were.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/common.sh"
pkg_need_root

deb=$(pkg_deb)
[ -n "$deb" ] || { e2e_log "no package in $PKG_DIR (package/install.sh runs first)"; exit 1; }
KIOSK=brimvale-room-test
SNIPPET=/etc/lightdm/lightdm.conf.d/90-brimvale-autologin.conf
NOVT=/etc/X11/xorg.conf.d/90-brimvale-novtswitch.conf
CONF=/etc/brimvale/session.conf
if id "$KIOSK" >/dev/null 2>&1; then
  e2e_log "FAIL: the user $KIOSK is there already; an interrupted run left it (deluser --remove-home $KIOSK)"
  exit 1
fi
for f in "$SNIPPET" "$NOVT" "$CONF"; do
  if [ -e "$f" ]; then e2e_log "FAIL: $f is there already; the test would replace it"; exit 1; fi
done
STATE=$(mktemp -d)
chmod 700 "$STATE"
pkg_etc_snapshot "$STATE"
reinstall() { (cd "$(dirname "$deb")" && pkg_apt install "./$(basename "$deb")"); }
cleanup() {
  local status=$?
  set +e
  if dpkg-query -W -f='${Status}' brimvale 2>/dev/null | grep -q installed; then pkg_apt purge brimvale >/dev/null 2>&1; fi
  if id "$KIOSK" >/dev/null 2>&1; then deluser --quiet --remove-home "$KIOSK" >/dev/null 2>&1 || userdel -r "$KIOSK"; fi
  pkg_etc_restore "$STATE" || { e2e_log "FAIL: /etc differs from before"; status=1; }
  # The package as the fixture installed it, with its default answers.
  reinstall >/dev/null 2>&1 || { e2e_log "FAIL: could not install the package again"; status=1; }
  rm -rf "$STATE"
  e2e_cleanup
  exit "$status"
}
trap cleanup EXIT

# --- The room's preseed file ------------------------------------------------
PRESEED=$E2E_TMP/room.preseed
cat >"$PRESEED" <<EOF2
brimvale brimvale/kiosk-user string $KIOSK
brimvale brimvale/autologin boolean true
brimvale brimvale/vt-switching boolean false
brimvale brimvale/quit-action select end-session
brimvale brimvale/sound select audio
brimvale brimvale/read-aloud boolean true
brimvale brimvale/hours string 07:30-18:00 sat=09:00-13:00 sun=closed
EOF2
e2e_log "the preseed file:"
sed 's/^/    /' "$PRESEED"
pkg_apt purge brimvale >"$E2E_TMP/purge0.log" 2>&1
debconf-set-selections "$PRESEED"
e2e_check "a noninteractive install with the preseed file" eval 'reinstall >"$E2E_TMP/install.log" 2>&1'
tail -5 "$E2E_TMP/install.log"

REG=$(getent passwd "$KIOSK" | cut -d: -f6)/.config/Tarvonel/Brimvale.reg
dword() {
  local v
  v=$(tr -d '\r' <"$REG" 2>/dev/null | sed -n "s/^\"$1\"=dword:\([0-9a-f]\{8\}\)$/\1/p" | tail -1)
  [ -n "$v" ] && echo $((16#$v)) || echo -
}
e2e_check "the kiosk user is made" eval 'id "$KIOSK" >/dev/null'
e2e_check "in the audio group" eval 'id -nG "$KIOSK" | grep -qw audio'
e2e_check "without a password" eval '[[ "$(getent shadow "$KIOSK" | cut -d: -f2)" == [\!\*]* ]]'
e2e_check "the automatic login's snippet names the user and the session" \
  eval 'grep -qx "autologin-user=$KIOSK" "$SNIPPET" && grep -qx "autologin-session=brimvale-kiosk" "$SNIPPET" && grep -qx "\[Seat:\*\]" "$SNIPPET"'
e2e_check "the VT switch file" grep -q '"DontVTSwitch" "true"' "$NOVT"
e2e_check "session.conf: quit ends the session" grep -qx "quit=end-session" "$CONF"
e2e_check "session.conf: the hours, Saturday's and Sunday's" \
  eval 'grep -qx "hours=07:30-18:00" "$CONF" && grep -qx "sat=09:00-13:00" "$CONF" && grep -qx "sun=closed" "$CONF"'
e2e_check "the sound choice is the kiosk user's: recordings" [ "$(dword Beep_On)$(dword Beep_From_SysSpeaker)$(dword Beep_From_Auduo)" = 101 ]
e2e_check "read aloud is on" [ "$(dword Read_Aloud)" = 1 ]
e2e_check "the settings file and its folders belong to the kiosk user" \
  eval '[ -z "$(find "$(dirname "$(dirname "$REG")")" ! -user "$KIOSK" -print -quit)" ]'
e2e_check "the questions are in Russian too" grep -q '^Description-ru.UTF-8: Пользователь киоска' /var/lib/dpkg/info/brimvale.templates

# --- Hours that cannot be read stop the reconfiguration, and change nothing ------
echo "brimvale brimvale/hours string 25:00-26:00" | debconf-set-selections
refused() {
  ! DEBIAN_FRONTEND=noninteractive dpkg-reconfigure brimvale >"$E2E_TMP/bad.log" 2>&1 &&
    grep -q "the opening hours '25:00-26:00' cannot be read" "$E2E_TMP/bad.log"
}
e2e_check "hours that cannot be read are refused, with a message" refused
e2e_check "and the seat's hours stay" grep -qx "hours=07:30-18:00" "$CONF"

# --- Other answers ------------------------------------------------------------
debconf-set-selections <<EOF2
brimvale brimvale/autologin boolean false
brimvale brimvale/vt-switching boolean true
brimvale brimvale/quit-action select restart
brimvale brimvale/sound select off
brimvale brimvale/read-aloud boolean false
brimvale brimvale/hours string
EOF2
e2e_check "dpkg-reconfigure takes the new answers" eval 'DEBIAN_FRONTEND=noninteractive dpkg-reconfigure brimvale >"$E2E_TMP/reconfigure.log" 2>&1'
cat "$E2E_TMP/reconfigure.log"
e2e_check "no automatic login is left" [ ! -e "$SNIPPET" ]
folders_gone() { [ ! -e /etc/lightdm ] || dpkg-query -S /etc/lightdm >/dev/null 2>&1; }
e2e_check "nor the folders made for it" folders_gone
e2e_check "no VT switch file" [ ! -e "$NOVT" ]
e2e_check "the default answers need no session.conf" [ ! -e "$CONF" ]
e2e_check "the sound is off, read aloud off" [ "$(dword Beep_On)$(dword Read_Aloud)" = 00 ]

# --- Purge ----------------------------------------------------------------------
pkg_apt purge brimvale >"$E2E_TMP/purge.log" 2>&1
left=()
for f in "$SNIPPET" "$NOVT" "$CONF" /etc/brimvale /usr/lib/brimvale /usr/libexec/brimvale /usr/bin/brimvale \
  /usr/share/doc/brimvale /var/lib/dpkg/info/brimvale.templates; do
  if [ -e "$f" ] || [ -L "$f" ]; then left+=("$f"); fi
done
e2e_check "purge leaves no file of the package (left: ${left[*]:-none})" [ ${#left[@]} -eq 0 ]
e2e_check "nor its answers" [ -z "$(debconf-show brimvale 2>/dev/null)" ]
e2e_check "the kiosk user and its home stay" eval 'id "$KIOSK" >/dev/null && [ -f "$REG" ]'
e2e_finish
