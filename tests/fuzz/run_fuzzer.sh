#!/usr/bin/env bash
# run_fuzzer.sh BINARY SECONDS SEED_DIR...
# Copies the seeds into a scratch corpus (the fuzzer adds to its corpus, and
# the source tree must stay as it is) and fuzzes for SECONDS.
set -euo pipefail
bin=$1; secs=$2; shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for d in "$@"; do
  [ -d "$d" ] && find "$d" -maxdepth 1 -type f -exec cp {} "$work"/ \;
done
"$bin" -max_total_time="$secs" -rss_limit_mb=4096 -print_final_stats=1 "$work"
