#!/usr/bin/env bash
# Installs what is needed, builds the program folder and starts the trainer
# on the current display ($DISPLAY).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release
exec build/release/program/brimvale
