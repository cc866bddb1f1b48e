#!/usr/bin/env bash
# Undoes install.sh: purges the package and whatever apt added for it, and
# checks that the machine has again exactly the packages it had, and no
# file of the package is left.
source "$(dirname "$0")/common.sh"
[ -f "$PKG_STATE/before.txt" ] || { pkg_log "nothing was installed"; exit 0; }
pkg_need_root
fails=0
if [ -f "$PKG_STATE/install-started" ]; then
  if dpkg-query -W brimvale >/dev/null 2>&1; then pkg_apt purge brimvale; fi
  mapfile -t added <"$PKG_STATE/added.txt"
  present=()
  for p in "${added[@]}"; do
    dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null | grep -q '^[ih]' && present+=("$p")
  done
  if [ ${#present[@]} -gt 0 ]; then pkg_apt purge "${present[@]}"; fi
fi
pkg_list >"$PKG_STATE/after.txt"
if diff "$PKG_STATE/before.txt" "$PKG_STATE/after.txt"; then
  pkg_log "ok: the machine has the packages it had before"
else
  pkg_log "FAIL: the packages differ from before (< before, > after)"
  fails=1
fi
for f in /usr/lib/brimvale /usr/libexec/brimvale /usr/bin/brimvale /usr/bin/soundsetup /usr/bin/brimvale-bankbuild \
  /usr/share/doc/brimvale /usr/lib/udev/rules.d/70-brimvale-pcspkr.rules /usr/share/man/man1/brimvale-bankbuild.1.gz \
  /usr/share/applications/brimvale.desktop /usr/share/xsessions/brimvale-kiosk.desktop \
  /usr/share/wayland-sessions/brimvale-kiosk-wayland.desktop /usr/share/icons/hicolor/scalable/apps/brimvale.svg; do
  if [ -e "$f" ] || [ -L "$f" ]; then
    pkg_log "FAIL: $f is left behind"
    fails=1
  fi
done
rm -rf "$PKG_STATE"
[ "$fails" -eq 0 ] && pkg_log "ok: nothing of the package is left"
exit "$fails"
