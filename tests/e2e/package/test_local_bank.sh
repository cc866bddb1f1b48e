#!/usr/bin/env bash
# A school's own questions without the source tree: the installed builder
# makes a bank from the shipped example source with one question changed,
# into /etc/brimvale/Tickets.dbs; the installed trainer reads that bank in
# place of the shipped one, and refuses it with the usual report when it
# is damaged. The bank survives an upgrade, and a purge, of the package;
# the upgrade itself is `apt-get install ./newer.deb` over an older
# version, and brings the newer package's own bank.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/common.sh"
pkg_need_root

deb=$(pkg_deb)
[ -n "$deb" ] || { e2e_log "no package in $PKG_DIR (package/install.sh runs first)"; exit 1; }
LOCAL_DIR=/etc/brimvale
LOCAL=$LOCAL_DIR/Tickets.dbs
ERROR_TITLE="ОШИБКА ПРИ ВЫПОЛНЕНИИ ПРОГРАММЫ"
if [ -e "$LOCAL_DIR" ]; then
  e2e_log "FAIL: $LOCAL_DIR is there already; the test would replace a school's own bank"
  exit 1
fi
cleanup() {
  as_root rm -rf "$LOCAL_DIR"
  e2e_cleanup
}
trap cleanup EXIT

e2e_check "the builder is on the PATH" command -v brimvale-bankbuild
e2e_check "its manual page is installed" test -s /usr/share/man/man1/brimvale-bankbuild.1.gz
e2e_check "the teachers' guide is installed" test -s /usr/share/doc/brimvale/teachers-guide.md
e2e_check "the example source is installed" test -s /usr/share/doc/brimvale/examples/tickets.json

# The teacher's source: the shipped questions, the first one reworded.
python3 - /usr/share/doc/brimvale/examples/tickets.json "$E2E_TMP/tickets.json" <<'PY'
import json, sys
src = json.load(open(sys.argv[1], encoding="utf-8"))
src["questions"][0]["QText"] = "Вопрос школы: " + src["questions"][0]["QText"][:80]
# A reworded text no longer matches how the old one was said; the teacher
# drops it and the voice reads the shown text.
src["questions"][0].pop("Say", None)
json.dump(src, open(sys.argv[2], "w", encoding="utf-8"), ensure_ascii=False, indent=2)
PY
LAYOUTS=()
for d in /usr/lib/brimvale/FORM.?; do LAYOUTS+=(--layout-dir "$d"); done
build_local() {
  as_root mkdir -p "$LOCAL_DIR"
  as_root brimvale-bankbuild --source "$1" --out "$LOCAL" "${LAYOUTS[@]}" >"$E2E_TMP/build.log" 2>&1
}
e2e_check "the builder makes the school's bank" build_local "$E2E_TMP/tickets.json"
cat "$E2E_TMP/build.log"
# A source naming a picture the installed trainer lacks is refused.
python3 - "$E2E_TMP/tickets.json" "$E2E_TMP/bad.json" <<'PY'
import json, sys
src = json.load(open(sys.argv[1], encoding="utf-8"))
src["questions"][1]["Graph"] = "NO_SUCH_PICTURE"
json.dump(src, open(sys.argv[2], "w", encoding="utf-8"), ensure_ascii=False)
PY
refused() {
  local before
  before=$(md5sum <"$LOCAL")
  ! as_root brimvale-bankbuild --source "$E2E_TMP/bad.json" --out "$LOCAL" "${LAYOUTS[@]}" >"$E2E_TMP/bad.log" 2>&1 &&
    grep -q 'NO_SUCH_PICTURE\|Graph' "$E2E_TMP/bad.log" && [ "$(md5sum <"$LOCAL")" = "$before" ]
}
e2e_check "a picture the trainer lacks is refused, the bank kept" refused

ticket_shown() {
  local shot pic
  shot=$(e2e_shot "$1")
  pic=$(e2e_picture "$FOLDER" TASK.BPF) || return 1
  e2e_patch_matches "$shot" "$pic" "$OX" "$OY" $((OX + 2)) $((OY + 2)) \
    "$(awk -v s="$S" 'BEGIN { printf "%d", 70 * s + 0.5 }')" "$(awk -v s="$S" 'BEGIN { printf "%d", 36 * s + 0.5 }')"
}
shot_menu() { e2e_menu_covers "$(e2e_shot "$1")"; }
# run_trainer NAME: the installed trainer, traced for the files it opens,
# up to its start menu, then Enter.
run_trainer() {
  strace -f -qq -e trace=openat -o "$E2E_TMP/$1.trace" brimvale >"$E2E_TMP/$1.log" 2>&1 &
  TRAINER=$!
  E2E_PIDS+=($TRAINER)
  e2e_check "$1: the trainer's window appears" e2e_wait_window Brimvale 20
  e2e_check "$1: its start menu" e2e_wait_until 15 shot_menu "$1-menu"
  e2e_key Return
}
# The trainer itself is ended (strace would only let go of it); its
# tracer ends with it.
stop_trainer() {
  local t
  for t in $(e2e_descendants "$TRAINER" brimvale); do kill -TERM "$t" 2>/dev/null || true; done
  e2e_wait_exit "$TRAINER" 10
}
opened() { grep -q "\"$1\"" "$E2E_TMP/$2.trace"; }
not_opened() { ! opened "$@"; }

e2e_start_x 1024 768
run_trainer local
e2e_check "local: a ticket starts" e2e_wait_until 10 ticket_shown local-ticket
e2e_check "local: the school's bank was read" opened "$LOCAL" local
e2e_check "local: the shipped bank was not" not_opened /usr/lib/brimvale/Tickets.dbs local
stop_trainer

# Damaged: the school's bank cut short.
as_root truncate -s 3000 "$LOCAL"
run_trainer damaged
e2e_check "damaged: the error dialog appears" e2e_wait_window "$ERROR_TITLE" 10
e2e_drawn "$E2E_WINDOW"
e2e_shot damaged-report >/dev/null
e2e_key c
clipboard_holds() { xclip -o -selection clipboard 2>/dev/null | grep -q "$1"; }
e2e_check "damaged: the report names the question bank" \
  e2e_wait_until 10 clipboard_holds "Ошибка чтения файла: Tickets.dbs"
e2e_check "damaged: no fall-back to the shipped bank" not_opened /usr/lib/brimvale/Tickets.dbs damaged
stop_trainer
e2e_stop_x

# An upgrade from an older version: the same package with an older version
# and another bank, installed first.
build_local "$E2E_TMP/tickets.json" >/dev/null
SCHOOL=$(md5sum <"$LOCAL")
VERSION=$(dpkg-deb -f "$deb" Version)
OLD=$E2E_TMP/old
dpkg-deb -R "$deb" "$OLD"
sed -i "s/^Version: .*/Version: 0.0.1/" "$OLD/DEBIAN/control"
head -c 4096 /dev/urandom >"$OLD/usr/lib/brimvale/Tickets.dbs"
dpkg-deb -b --root-owner-group "$OLD" "$E2E_TMP/brimvale_0.0.1_amd64.deb" >/dev/null
e2e_check "an older version installs" pkg_apt install --allow-downgrades "$E2E_TMP/brimvale_0.0.1_amd64.deb"
e2e_check "it is 0.0.1" [ "$(dpkg-query -W -f='${Version}' brimvale)" = 0.0.1 ]
(cd "$(dirname "$deb")" && pkg_apt install "./$(basename "$deb")") >"$E2E_TMP/upgrade.log" 2>&1
cat "$E2E_TMP/upgrade.log"
e2e_check "apt-get install ./newer.deb upgrades it" [ "$(dpkg-query -W -f='${Version}' brimvale)" = "$VERSION" ]
e2e_check "as an upgrade" grep -q "Unpacking brimvale ($VERSION) over (0.0.1)" "$E2E_TMP/upgrade.log"
shipped_bank_is_new() { dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/lib/brimvale/Tickets.dbs | cmp -s - /usr/lib/brimvale/Tickets.dbs; }
e2e_check "the newer package's bank is installed" shipped_bank_is_new
e2e_check "the school's bank is kept over the upgrade" [ "$(md5sum <"$LOCAL")" = "$SCHOOL" ]

# Purge, then install again for the tests after this one.
pkg_apt purge brimvale >"$E2E_TMP/purge.log" 2>&1
e2e_check "purge leaves the school's bank" [ "$(md5sum <"$LOCAL" 2>/dev/null)" = "$SCHOOL" ]
(cd "$(dirname "$deb")" && pkg_apt install "./$(basename "$deb")") >/dev/null 2>&1
e2e_check "installed again" [ "$(dpkg-query -W -f='${Version}' brimvale)" = "$VERSION" ]
e2e_finish
