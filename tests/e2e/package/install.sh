#!/usr/bin/env bash
# Builds the Debian package the README's way (scripts/build-package.sh,
# with the preset of this build folder) and installs it as an operator
# does, `apt-get install ./brimvale_*.deb`. Records what the machine had
# before and what apt added, for remove.sh.
source "$(dirname "$0")/common.sh"
pkg_need_root
if dpkg-query -W -f='${Status}' brimvale 2>/dev/null | grep -q 'install ok'; then
  # A CI machine is a test machine: a package there is one that an
  # interrupted run left behind. Anywhere else it may be an operator's.
  if [ "${CI:-}" = true ]; then
    pkg_log "brimvale left installed by an interrupted run: purging it first"
    as_root apt-get purge -y -qq brimvale >/dev/null
  else
    pkg_log "FAIL: brimvale is already installed here; the tests would replace it (apt-get purge brimvale first)"
    exit 1
  fi
fi
rm -rf "$PKG_DIR"
mkdir -p "$PKG_STATE"
pkg_list >"$PKG_STATE/before.txt"

SRC=$(cd "$(dirname "$0")/../../.." && pwd)
PRESET=$(basename "$PKG_BUILD")
[ "$(realpath "$PKG_BUILD")" = "$(realpath -m "$SRC/build/$PRESET")" ] || {
  pkg_log "FAIL: $PKG_BUILD is not the folder of a preset of $SRC"
  exit 1
}
made=$(bash "$SRC/scripts/build-package.sh" "$PRESET" 2>"$PKG_DIR/build.log") || {
  tail -50 "$PKG_DIR/build.log"
  exit 1
}
[ -f "$made" ] || { pkg_log "FAIL: no package made"; tail -50 "$PKG_DIR/build.log"; exit 1; }
cp "$made" "$PKG_DIR/"
deb=$(pkg_deb)
pkg_log "built $(basename "$deb") ($(du -k "$deb" | cut -f1) kB), version $(dpkg-deb -f "$deb" Version)"

# What apt will add besides the package itself goes again at the end.
cd "$(dirname "$deb")"
apt-get install -s "./$(basename "$deb")" 2>/dev/null | awk '$1 == "Inst" && $2 != "brimvale" { print $2 }' >"$PKG_STATE/added.txt"
pkg_log "apt adds: $(tr '\n' ' ' <"$PKG_STATE/added.txt")"
touch "$PKG_STATE/install-started"
pkg_apt install "./$(basename "$deb")"
dpkg-query -W -f='${Status}' brimvale | grep -q 'install ok installed' || {
  pkg_log "FAIL: brimvale is not installed after apt-get install"
  exit 1
}
pkg_log "installed"
