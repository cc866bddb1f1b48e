#!/usr/bin/env bash
# The school's own APT repository: builds the package (or takes one already
# built) and adds it to a repository in REPO_DIR, signed with the school's
# key. Serve REPO_DIR with any web server, or share it as a folder; the
# seats take their upgrades from it (README: "A room of seats").
#
#   bash scripts/publish-repo.sh REPO_DIR [--deb FILE] [--preset PRESET]
#
# The key is GnuPG's, in GNUPGHOME (~/.gnupg unless set), found by its
# name "Brimvale school repository"; when there is none, one is made
# (ed25519, without a passphrase, so that publishing needs nobody at the
# keyboard: keep GNUPGHOME the publisher's own). Its public half is written
# to REPO_DIR/brimvale-school.gpg for the seats' signed-by.
set -euo pipefail
usage() { echo "usage: $0 REPO_DIR [--deb FILE] [--preset PRESET]" >&2; exit 2; }
[ $# -ge 1 ] || usage
REPO=$1
shift
DEB=""
PRESET=package
while [ $# -gt 0 ]; do
  case $1 in
    --deb) [ $# -ge 2 ] || usage; DEB=$2; shift 2 ;;
    --preset) [ $# -ge 2 ] || usage; PRESET=$2; shift 2 ;;
    *) usage ;;
  esac
done
NAME="Brimvale school repository"
ORIGIN=${BRIMVALE_REPO_ORIGIN:-Brimvale}
CODENAME=${BRIMVALE_REPO_CODENAME:-school}
say() { echo "publish-repo: $*" >&2; }
for tool in reprepro gpg dpkg-deb; do
  command -v "$tool" >/dev/null || { say "$tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
done

if [ -z "$DEB" ]; then
  DEB=$(bash "$(dirname "$0")/build-package.sh" "$PRESET")
fi
[ -f "$DEB" ] || { say "no package at $DEB"; exit 1; }
[ "$(dpkg-deb -f "$DEB" Package)" = brimvale ] || { say "$DEB is not the brimvale package"; exit 1; }

# The school's key: the one there is, or a new one.
fingerprint() {
  { gpg --batch --with-colons --list-secret-keys "$NAME" 2>/dev/null || true; } | awk -F: '$1 == "fpr" { print $10; exit }'
}
FPR=$(fingerprint)
if [ -z "$FPR" ]; then
  say "no key named \"$NAME\": making one"
  gpg --batch --quiet --passphrase '' --quick-generate-key "$NAME" ed25519 sign never
  FPR=$(fingerprint)
  [ -n "$FPR" ] || { say "GnuPG made no key"; exit 1; }
fi

mkdir -p "$REPO/conf"
# reprepro's settings are written anew each time: the key or the names may
# have changed, and nothing else is kept there.
cat >"$REPO/conf/distributions" <<CONF
Origin: $ORIGIN
Label: $ORIGIN
Suite: stable
Codename: $CODENAME
Architectures: amd64 arm64 i386 armhf
Components: main
Description: The school's own packages of Brimvale
SignWith: $FPR
CONF
cat >"$REPO/conf/options" <<CONF
verbose
CONF
gpg --batch --export "$FPR" >"$REPO/brimvale-school.gpg.new"
mv -f "$REPO/brimvale-school.gpg.new" "$REPO/brimvale-school.gpg"
# A version already there is replaced only by the same file: reprepro
# refuses another file of the same name and version.
reprepro -b "$REPO" --export=silent-never includedeb "$CODENAME" "$DEB" >&2
reprepro -b "$REPO" export "$CODENAME" >&2
say "published $(dpkg-deb -f "$DEB" Version) in $REPO (key $FPR)"
reprepro -b "$REPO" list "$CODENAME" brimvale
