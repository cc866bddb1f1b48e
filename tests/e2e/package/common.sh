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

# /etc as it was: pkg_etc_snapshot DIR records it (sums, links, folders and a
# copy; DIR must be root's alone: the copy holds the shadow files), and
# pkg_etc_restore DIR removes what was made since and puts back what was
# changed (a user made and removed again leaves passwd- and the like
# changed). pkg_etc_restore fails when /etc still differs.
pkg_etc_sums() { (cd / && find etc -xdev -type f -print0 | sort -z | xargs -0 md5sum); }
pkg_etc_links() { find /etc -xdev -type l -printf '%p %l\n' | sort; }
pkg_etc_dirs() { find /etc -xdev -type d | sort; }
pkg_etc_snapshot() {
  pkg_etc_sums >"$1/etc.sums"
  pkg_etc_links >"$1/etc.links"
  pkg_etc_dirs >"$1/etc.dirs"
  tar -C / -cpf "$1/etc.tar" etc 2>/dev/null || true
}
pkg_etc_restore() {
  local f l d
  for f in $(comm -13 <(awk '{print $2}' "$1/etc.sums" | sort) <(pkg_etc_sums | awk '{print $2}' | sort)); do
    pkg_log "removing /$f, made since"
    rm -f "/$f"
  done
  for f in $(diff <(pkg_etc_sums) "$1/etc.sums" | sed -n 's/^> [0-9a-f]*  //p'); do
    pkg_log "putting back /$f"
    tar -C / -xpf "$1/etc.tar" "$f"
  done
  for l in $(comm -13 <(cut -d' ' -f1 "$1/etc.links") <(pkg_etc_links | cut -d' ' -f1)); do
    rm -f "$l"
  done
  for d in $(comm -13 "$1/etc.dirs" <(pkg_etc_dirs) | sort -r); do
    rmdir "$d" 2>/dev/null || true
  done
  diff "$1/etc.sums" <(pkg_etc_sums) && diff "$1/etc.links" <(pkg_etc_links) && diff "$1/etc.dirs" <(pkg_etc_dirs)
}
