#!/usr/bin/env bash
# Builds the Debian package from this source tree, the README's way: the
# build's packages first, then the `package` preset (the program, its data
# and the tools it installs; no tests, no benchmarks), then cpack. Prints
# the path of the package made.
#
#   bash scripts/build-package.sh [PRESET]     (PRESET: package by default;
#                                              the package tests pass release)
set -euo pipefail
PRESET=${1:-package}
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh >&2
cmake --preset "$PRESET" >&2
cmake --build --preset "$PRESET" -j"${BRIMVALE_JOBS:-$(nproc)}" >&2
rm -f "build/$PRESET"/package/brimvale_*.deb
cpack --preset "$PRESET" >&2
ls "$PWD/build/$PRESET"/package/brimvale_*.deb
