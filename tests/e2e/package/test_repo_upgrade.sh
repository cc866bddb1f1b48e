#!/usr/bin/env bash
# The school's own repository and an upgrade that never cuts a ticket.
# scripts/publish-repo.sh publishes version N (the package built) and then
# N+1 (the same, with a newer version and without its question pictures:
# a version that moved them, so that a trainer reading them after the
# upgrade would report them missing) to a repository in a temporary folder,
# signed with a key GnuPG makes there, served on 127.0.0.1. The seat takes
# N from it, then runs the installed kiosk session; while its trainer is in
# the middle of a ticket, `unattended-upgrade` takes N+1 from the repository
# with the README's lines. The ticket goes on to its results with the same
# trainer; after the quit the session starts N+1 and logs the change.
#
# apt runs on a view of its own (APT_CONFIG: only this repository, its own
# lists and caches), so the machine's sources and packages are not touched;
# unattended-upgrades is installed only where missing and purged again, and
# the package is put back as the fixture installed it. It runs alone.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/common.sh"
pkg_need_root

deb=$(pkg_deb)
[ -n "$deb" ] || { e2e_log "no package in $PKG_DIR (package/install.sh runs first)"; exit 1; }
SRC=$(cd "$(dirname "$0")/../../.." && pwd)
ERROR_TITLE="ОШИБКА ПРИ ВЫПОЛНЕНИИ ПРОГРАММЫ"
WORK=$(mktemp -d /tmp/brimvale-repo.XXXXXX)
chmod 700 "$WORK"
mkdir -m 700 "$WORK/state" "$WORK/gnupg"
export GNUPGHOME=$WORK/gnupg
pkg_list >"$WORK/state/packages.before"
pkg_etc_snapshot "$WORK/state"
# What unattended-upgrade leaves besides its log (which goes to $WORK).
UU_LEFT=(/run/unattended-upgrades.lock /run/unattended-upgrades.pid /run/unattended-upgrades.progress /var/log/unattended-upgrades)
for f in "${UU_LEFT[@]}"; do if [ -e "$f" ]; then echo "$f"; fi; done >"$WORK/state/uu.before"
INSTALLED=()
SERVER_PID=""
reinstall() { (cd "$(dirname "$deb")" && pkg_apt install --allow-downgrades "./$(basename "$deb")"); }
cleanup() {
  local status=$? p
  set +e +o pipefail
  e2e_cleanup
  [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null
  gpgconf --kill all 2>/dev/null
  reinstall >"$WORK/reinstall.log" 2>&1 || { tail -5 "$WORK/reinstall.log"; e2e_log "FAIL: could not put the package back"; status=1; }
  if [ ${#INSTALLED[@]} -gt 0 ]; then
    pkg_apt purge "${INSTALLED[@]}" >"$WORK/purge.log" 2>&1 || { tail -5 "$WORK/purge.log"; status=1; }
  fi
  for p in "${UU_LEFT[@]}"; do
    grep -qx "$p" "$WORK/state/uu.before" || rm -rf "$p"
  done
  pkg_etc_restore "$WORK/state" || { e2e_log "FAIL: /etc differs from before"; status=1; }
  diff "$WORK/state/packages.before" <(pkg_list) || { e2e_log "FAIL: the packages differ from before"; status=1; }
  rm -rf "$WORK"
  exit "$status"
}
trap cleanup EXIT

# --- unattended-upgrades, where missing -------------------------------------
if ! dpkg-query -W -f='${Status}' unattended-upgrades 2>/dev/null | grep -q 'install ok installed'; then
  plan=$(apt-get install -s --no-install-recommends unattended-upgrades 2>/dev/null | awk '$1 == "Inst"')
  if grep -q '^Inst [^ ]* \[' <<<"$plan"; then
    e2e_log "FAIL: installing unattended-upgrades would upgrade installed packages"
    exit 1
  fi
  mapfile -t INSTALLED < <(awk '{ print $2 }' <<<"$plan")
  e2e_log "installing ${INSTALLED[*]}"
  pkg_apt install --no-install-recommends unattended-upgrades >"$WORK/uu-install.log" 2>&1 ||
    { tail -20 "$WORK/uu-install.log"; exit 1; }
fi

# --- Versions N and N+1 ------------------------------------------------------
N=$(dpkg-deb -f "$deb" Version)
N1="$N+r1"
dpkg-deb -R "$deb" "$WORK/n1"
sed -i "s/^Version: .*/Version: $N1/" "$WORK/n1/DEBIAN/control"
echo "$N1" >"$WORK/n1/usr/lib/brimvale/version"
rm -f "$WORK"/n1/usr/lib/brimvale/FORM.*/Q*.BPF
(cd "$WORK/n1" && find usr -type f -print0 | xargs -0 md5sum >DEBIAN/md5sums)
dpkg-deb -b --root-owner-group "$WORK/n1" "$WORK/brimvale_${N1}_amd64.deb" >/dev/null
REPO=$WORK/repo
e2e_check "publish-repo.sh publishes N ($N)" eval 'bash "$SRC/scripts/publish-repo.sh" "$REPO" --deb "$deb" >"$WORK/publish1.log" 2>&1'
cat "$WORK/publish1.log"

PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
URL=http://127.0.0.1:$PORT/
python3 -m http.server --bind 127.0.0.1 "$PORT" --directory "$REPO" >"$WORK/http.log" 2>&1 &
SERVER_PID=$!
serving() { python3 -c "import urllib.request, sys; urllib.request.urlopen(sys.argv[1] + 'dists/school/InRelease', timeout=5)" "$URL" 2>/dev/null; }
e2e_wait_until 60 serving || { e2e_log "FAIL: no web server at $URL"; cat "$WORK/http.log"; exit 1; }

# --- The seat: the README's lines, on apt's view of its own --------------------
A=$WORK/apt
mkdir -p "$A/apt.conf.d" "$A/sources.list.d" "$A/lists/partial" "$A/cache/archives/partial" "$A/keyrings" "$WORK/uulog"
cp "$REPO/brimvale-school.gpg" "$A/keyrings/brimvale-school.gpg"
echo "deb [signed-by=$A/keyrings/brimvale-school.gpg] $URL school main" >"$A/sources.list.d/brimvale-school.list"
cat >"$A/apt.conf.d/51brimvale-school" <<EOF2
Unattended-Upgrade::Origins-Pattern:: "origin=Brimvale,codename=school";
EOF2
cat >"$A/apt.conf" <<EOF2
Dir::Etc::main "/dev/null";
Dir::Etc::parts "$A/apt.conf.d";
Dir::Etc::sourcelist "/dev/null";
Dir::Etc::sourceparts "$A/sources.list.d";
Dir::State::Lists "$A/lists";
Dir::Cache "$A/cache";
Dir::Cache::archives "$A/cache/archives";
Unattended-Upgrade::LogDir "$WORK/uulog";
EOF2
export APT_CONFIG=$A/apt.conf
e2e_log "the seat's source: $(cat "$A/sources.list.d/brimvale-school.list")"
# (apt's own user cannot enter the test's private folder: it fetches as
# root instead, and says so; any other warning, about the signature above
# all, is a failure.)
signed_and_read() {
  apt-get update >"$WORK/update1.log" 2>&1 && ! grep "^W:\|^E:" "$WORK/update1.log" | grep -qv "unsandboxed as root"
}
e2e_check "apt reads the signed repository" signed_and_read
cat "$WORK/update1.log"
e2e_check "the seat takes N from it" eval 'pkg_apt install --reinstall brimvale >"$WORK/install-n.log" 2>&1'
grep -i "brimvale" "$WORK/install-n.log" | head -5
POLICY_N=$(apt-cache policy brimvale)
echo "$POLICY_N"
e2e_check "installed: N" [ "$(dpkg-query -W -f='${Version}' brimvale)" = "$N" ]

# --- The session, a trainer in the middle of a ticket ----------------------------
SESSION=$(sed -n 's/^Exec=//p' /usr/share/xsessions/brimvale-kiosk.desktop)
W=1024 H=768
e2e_layout_for $W $H
e2e_unpack_pictures TASK FINISH StartPic BtnRetry
e2e_start_x $W $H nowm
env -u APT_CONFIG dbus-run-session -- "$SESSION" >"$WORK/session.log" 2>&1 &
SESSION_PID=$!
E2E_PIDS+=($SESSION_PID)
# The session script too, which outlives its bus when that is ended first.
script_found() { SCRIPT=$(e2e_descendants "$SESSION_PID" brimvale-sessio | tail -1); [ -n "$SCRIPT" ]; }
e2e_wait_until 10 script_found && E2E_PIDS+=($SCRIPT)
trainer() { e2e_descendants "$SESSION_PID" brimvale; }
one_trainer() { [ "$(trainer | wc -w)" = 1 ]; }
ticket_shown() { e2e_patch_matches "$(e2e_shot "$1")" "$PICS/TASK.png" "$OX" "$OY" $((OX + 2)) $((OY + 2)) "$(R 70)" "$(R 36)"; }
results_shown() {
  local shot px py
  shot=$(e2e_shot "$1")
  read -r px py < <(e2e_centred_origin "$PICS/FINISH.png")
  e2e_patch_matches "$shot" "$PICS/FINISH.png" "$px" "$py" $((OX + $(R 40))) $((OY + $(R 10))) "$(R 200)" "$(R 40)"
}
menu_covers() { e2e_menu_covers "$(e2e_shot "$1")"; }
answer() {
  local i
  for i in $(seq 1 "$1"); do e2e_keys 1 Return Return; done
}
e2e_check "the session starts a trainer" e2e_wait_until 30 one_trainer
e2e_check "its start menu" e2e_wait_for 20 menu_covers menu-n
FIRST=$(trainer)
# The trainer takes keys once it holds the keyboard.
keyboard_held() { "$BRIMVALE_KIOSK_PROBE" grab >/dev/null 2>&1; }
e2e_check "it holds the keyboard" e2e_wait_until 20 keyboard_held
e2e_key Return
e2e_check "a ticket starts" e2e_wait_for 40 ticket_shown ticket-n
answer 3

# --- N+1 published and taken by unattended-upgrade meanwhile ----------------------
e2e_check "publish-repo.sh publishes N+1 ($N1)" \
  eval 'bash "$SRC/scripts/publish-repo.sh" "$REPO" --deb "$WORK/brimvale_${N1}_amd64.deb" >"$WORK/publish2.log" 2>&1'
cat "$WORK/publish2.log"
# The machine's other sources may answer late or not at all (apt-get update
# then ends with a failure status); what counts is that the school's
# repository gives N+1.
apt-get update >"$WORK/update2.log" 2>&1 || { e2e_log "apt-get update ended with $?:"; sed 's/^/    /' "$WORK/update2.log"; }
e2e_check "apt sees N+1" eval 'apt-cache policy brimvale | grep -F "Candidate: $N1" >/dev/null'
POLICY=$(apt-cache policy brimvale)
e2e_log "apt-cache policy brimvale on the seat:"
echo "$POLICY" | sed 's/^/    /'
e2e_check "unattended-upgrade upgrades the seat" eval 'DEBIAN_FRONTEND=noninteractive unattended-upgrade -v >"$WORK/uu.log" 2>&1'
sed 's/^/    /' "$WORK/uu.log" | tail -20
e2e_check "installed: N+1" [ "$(dpkg-query -W -f='${Version}' brimvale)" = "$N1" ]
e2e_check "the question pictures are gone from the seat" eval '! ls /usr/lib/brimvale/FORM.*/Q*.BPF >/dev/null 2>&1'

e2e_check "the same trainer runs on" [ "$(trainer)" = "$FIRST" ]
e2e_check "still in its ticket" ticket_shown ticket-after-upgrade
answer 7
e2e_check "the ticket goes on to its results" e2e_wait_for 25 results_shown results-n
e2e_check "no report on the way" e2e_no_window "$ERROR_TITLE"
e2e_check "the same trainer showed them" [ "$(trainer)" = "$FIRST" ]

# After the results, back to the menu, then the learner's quit.
e2e_wait_for 20 e2e_restart_shown results-restart || e2e_log "no restart button"
e2e_keys Return
e2e_key Return
e2e_check "back on the menu" e2e_wait_for 15 menu_covers menu-after-results
e2e_keys Escape
e2e_key Return
e2e_check "the quit ends the old trainer" e2e_wait_until 10 e2e_ended "$FIRST"
new_trainer() { local t; t=$(trainer); [ -n "$t" ] && [ "$t" != "$FIRST" ]; }
e2e_check "the session starts a new one" e2e_wait_until 20 new_trainer
e2e_check "the new one runs the installed program" eval '[ "$(readlink /proc/$(trainer)/exe)" = /usr/lib/brimvale/brimvale ]'
e2e_check "the session logs the change to N+1" grep -q "upgraded from version $N to $N1" "$WORK/session.log"
e2e_log "the session's lines:"
grep "brimvale-session" "$WORK/session.log" | sed 's/^/    /'
e2e_log "unattended-upgrades' log:"
cat "$WORK"/uulog/*.log 2>/dev/null | grep -v "^$" | sed 's/^/    /' | tail -30
e2e_finish
