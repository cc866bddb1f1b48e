#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing and running Brimvale needs.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  exec sudo -E bash "$0" "$@"
fi
export DEBIAN_FRONTEND=noninteractive
# qt6-declarative-dev: Debian 12's qt6-speech-dev asks for its QmlIntegration
# package in CMake without depending on it.
PKGS=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format clang-tidy
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 libqt6dbus6 qt6-qpa-plugins qt6-wayland
  qt6-speech-dev qt6-declarative-dev qt6-speech-speechd-plugin
  speech-dispatcher speech-dispatcher-espeak-ng espeak-ng
  libgl-dev libxkbcommon-dev
  libpng-dev zlib1g-dev
  libsqlcipher-dev sqlcipher
  libasound2-dev
  libx11-dev libxss-dev libxfixes-dev libxrandr-dev libxdamage-dev libxtst-dev
  fonts-liberation2
  xvfb tigervnc-standalone-server openbox xdotool wmctrl xclip x11-utils x11-xserver-utils
  imagemagick librsvg2-bin tesseract-ocr tesseract-ocr-rus
  libgtest-dev libgmock-dev googletest libbenchmark-dev valgrind
  dbus-x11
  dpkg-dev fakeroot file lintian desktop-file-utils devscripts strace stress-ng po-debconf
  reprepro gnupg faketime
  cage xwayland grim dbus-daemon procps fontconfig passwd
  rsyslog chromium
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
