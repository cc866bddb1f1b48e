#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test: the
# house style (formatting, function sizes), unit, screens and end-to-end
# tests on the release build, the unit and screens tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the libFuzzer
# targets briefly on the clang fuzz build.
#
# The end-to-end tests spend most of their time waiting on screens and
# windows, so the style check and the sanitizer and fuzz builds run beside
# them, compiling at the lowest priority: they take what the tests leave
# idle and barely slow the tests down. Their output follows the release
# tests' at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release

mkdir -p build
beside_log=build/test-all-beside.log
(
  set -e
  style=0
  nice -n 19 bash scripts/check-style.sh || style=$?
  cmake --preset asan
  nice -n 19 cmake --build --preset asan
  ctest --preset asan -L 'unit|screens'
  cmake --preset fuzz
  nice -n 19 cmake --build --preset fuzz
  ctest --preset fuzz
  exit "$style"
) >"$beside_log" 2>&1 &
beside=$!
trap 'kill "$beside" 2>/dev/null || true' EXIT

release=0
ctest --preset release || release=$?
others=0
wait "$beside" || others=$?
trap - EXIT

echo "---- style check, sanitizer and fuzz builds and tests (run beside the release tests):"
cat "$beside_log"
if [ "$release" -ne 0 ] || [ "$others" -ne 0 ]; then
  echo "test-all: release tests status $release; style, sanitizer and fuzz status $others" >&2
  exit 1
fi
