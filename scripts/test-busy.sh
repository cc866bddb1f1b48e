#!/usr/bin/env bash
# The README's test command on a busy machine: two processor-bound
# processes (stress-ng) run beside it from start to end. Every wait of the
# tests is for a condition, so the result must be the same as on a quiet
# machine, only later.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
stress-ng --cpu 2 --timeout 0 --quiet &
load=$!
trap 'kill "$load" 2>/dev/null || true; wait "$load" 2>/dev/null || true' EXIT
bash scripts/test-all.sh
