#!/usr/bin/env bash
# The package version grows with the source: a later commit, and changes
# not yet committed on top of a commit, give versions that dpkg sorts after
# the earlier ones, so `apt-get install ./brimvale_*.deb` always upgrades.
# Works on a throw-away clone of this source tree.
set -euo pipefail
SRC=${BRIMVALE_SOURCE_DIR:?BRIMVALE_SOURCE_DIR must point at the source tree}
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
fails=0
log() { echo "[version_order] $*"; }
version_of() { cmake -DBRIMVALE_SOURCE_DIR="$1" -DBRIMVALE_BASE_VERSION=0.1 -P "$SRC/cmake/BrimvaleVersion.cmake" 2>&1; }
later() {
  if dpkg --compare-versions "$2" gt "$1"; then log "ok: $2 sorts after $1 ($3)"; else log "FAIL: $2 does not sort after $1 ($3)"; fails=1; fi
}

git clone -q "$SRC" "$TMP/tree"
cd "$TMP/tree"
git config user.email test@example.invalid
git config user.name test
first=$(version_of "$TMP/tree")
[[ $first =~ ^0\.1\.[0-9]+$ ]] || { log "FAIL: a clean commit gives '$first'"; fails=1; }

# A teacher's change to the questions, not yet committed.
echo ' ' >>data/questions/tickets.json
touch -d '2030-01-02 03:04:05 UTC' data/questions/tickets.json
dirty=$(version_of "$TMP/tree")
[ "$dirty" = "$first+d20300102030405" ] || { log "FAIL: the changed tree gives '$dirty'"; fails=1; }
later "$first" "$dirty" "a change on top of the commit"

git commit -q -am 'questions changed'
second=$(version_of "$TMP/tree")
later "$first" "$second" "the next commit"
later "$dirty" "$second" "the commit of the change"

# A source tarball: no git at all.
rm -rf .git
tarball=$(version_of "$TMP/tree")
[[ $tarball =~ ^0\.1\.0\+nogit[0-9]{14}$ ]] || { log "FAIL: a tree without git gives '$tarball'"; fails=1; }
log "versions: $first, $dirty, $second, $tarball"
exit "$fails"
