#!/usr/bin/env bash
# Builds the Debian package from this build with cpack and installs it as
# an operator does, `apt-get install ./brimvale_*.deb`. Records what the
# machine had before and what apt added, for remove.sh.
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

cpack --config "$PKG_BUILD/CPackConfig.cmake" -B "$PKG_DIR" >"$PKG_DIR/cpack.log" 2>&1 || {
  cat "$PKG_DIR/cpack.log"
  exit 1
}
deb=$(pkg_deb)
[ -n "$deb" ] || { pkg_log "FAIL: cpack made no package"; cat "$PKG_DIR/cpack.log"; exit 1; }
pkg_log "built $(basename "$deb") ($(du -k "$deb" | cut -f1) kB)"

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
