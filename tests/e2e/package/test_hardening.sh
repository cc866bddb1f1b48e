#!/usr/bin/env bash
# The installed programs carry the distribution's hardening, and the
# package is free of lintian's hardening and stripping tags. Both tools'
# output is shown in full, for the record. The package's version is its
# own (0.1.<commits>[+d<time>]) and the changelog names it.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/common.sh"

deb=$(pkg_deb)
[ -n "$deb" ] || { e2e_log "no package in $PKG_DIR (package/install.sh runs first)"; exit 1; }

PROGRAMS=(/usr/lib/brimvale/brimvale /usr/lib/brimvale/soundsetup /usr/bin/brimvale-bankbuild)
HC="$E2E_TMP/hardening-check.txt"
hardening-check "${PROGRAMS[@]}" >"$HC" 2>&1 || true
sed 's/^/  /' "$HC"
# "yes" for every protection of every program, where the program can show
# it. "unknown" says there was nothing to protect: no function glibc can
# fortify is called, or no stack frame is large enough to need probing.
line_of() {
  awk -v p="$1:" -v w="$2:" '
    $0 == p { inside = 1; next }
    /^\/.*:$/ { inside = 0 }
    inside && index($0, w) { print; exit }' "$HC"
}
protected() { line_of "$1" "$2" | grep -Eq ': yes|: unknown, no (protectable libc functions used|-fstack-clash-protection instructions found)'; }
for p in "${PROGRAMS[@]}"; do
  for what in "Position Independent Executable" "Stack protected" "Fortify Source functions" \
    "Read-only relocations" "Immediate binding" "Stack clash protection"; do
    e2e_check "$(basename "$p"): $what" protected "$p" "$what"
  done
done
# Control flow protection shows as the IBT and SHSTK properties, which the
# linker keeps only when every object linked has them. Debian 12's C
# library start files (Scrt1.o, crti.o) have none, so no program built
# there can show it; the code is still built for it, every function
# beginning with an endbr64 landing pad.
START_FILE=$(gcc -print-file-name=Scrt1.o 2>/dev/null || true)
cf_protected() {
  if line_of "$1" "Control flow integrity" | grep -q ': yes'; then return 0; fi
  if [ -f "$START_FILE" ] && ! readelf -n "$START_FILE" | grep -q 'x86 feature: IBT, SHSTK'; then
    local pads
    pads=$(objdump -d --no-show-raw-insn "$1" | grep -c 'endbr64' || true)
    e2e_log "$(basename "$1"): the C library's $START_FILE lacks IBT/SHSTK; $pads endbr64 landing pads"
    [ "$pads" -gt 100 ]
  else
    return 1
  fi
}
for p in "${PROGRAMS[@]}"; do
  e2e_check "$(basename "$p"): Control flow integrity" cf_protected "$p"
done

LINTIAN="$E2E_TMP/lintian.txt"
lintian --display-info "$deb" 2>&1 | grep -v 'running with root privileges' >"$LINTIAN" || true
e2e_log "lintian $(basename "$deb"):"
sed 's/^/  /' "$LINTIAN"
no_tag() { ! grep -Eq "$1" "$LINTIAN"; }
e2e_check "lintian: no hardening tags" no_tag 'hardening-'
e2e_check "lintian: no unneeded sections" no_tag 'binary-has-unneeded-section'
e2e_check "lintian: no errors" no_tag '^E:'

VERSION=$(dpkg-query -W -f='${Version}' brimvale)
e2e_log "installed version $VERSION"
e2e_check "the version counts the commits" grep -Eq '^0\.1\.[0-9]+(\+(d|nogit)[0-9]{14})?$' <<<"$VERSION"
e2e_check "the changelog names it" grep -q "^brimvale ($VERSION) " <(zcat /usr/share/doc/brimvale/changelog.gz)
e2e_check "the manual page names it" grep -q "Brimvale $VERSION" <(zcat /usr/share/man/man1/brimvale.1.gz)
e2e_finish
