# Shared by the package tests: where the package and the record of the
# machine's state live, and how to act as root.
set -euo pipefail
PKG_BUILD=${BRIMVALE_BUILD_DIR:?BRIMVALE_BUILD_DIR must point at the build folder}
PKG_DIR="$PKG_BUILD/package-test"
PKG_STATE="$PKG_DIR/state"

pkg_log() { echo "[package] $*"; }

# as_root COMMAND...: as root, or through sudo without a password.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo -n "$@"; fi
}
pkg_need_root() {
  as_root true 2>/dev/null || {
    pkg_log "FAIL: installing the package needs root, or sudo without a password"
    exit 1
  }
}

# Every package of the machine with its state and version, one a line.
pkg_list() {
  dpkg-query -W -f='${db:Status-Abbrev} ${binary:Package} ${Version}\n' | sort
}

pkg_deb() { ls "$PKG_DIR"/brimvale_*.deb 2>/dev/null | head -1; }

pkg_apt() {
  as_root env DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=600 "$@"
}
