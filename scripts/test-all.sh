#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test: the
# house style (formatting, function sizes), unit, screens and end-to-end
# tests on the release build, the unit and screens tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the libFuzzer
# targets briefly on the clang fuzz build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release
bash scripts/check-style.sh
ctest --preset release
cmake --preset asan
cmake --build --preset asan
ctest --preset asan -L 'unit|screens'
cmake --preset fuzz
cmake --build --preset fuzz
ctest --preset fuzz
