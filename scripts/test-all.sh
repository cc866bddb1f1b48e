#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test:
# unit, screens and end-to-end tests on the release build, then the
# libFuzzer targets briefly on the clang fuzz build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release
ctest --preset release
cmake --preset fuzz
cmake --build --preset fuzz
ctest --preset fuzz
