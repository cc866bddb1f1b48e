#!/usr/bin/env bash
# The house style, checked without changing a file: every C++ file of src/
# and tests/ as clang-format (.clang-format) would leave it, and the code of
# src/ passing the checks .clang-tidy names (no function longer than it
# allows, and the bugprone and performance checks it keeps), with the
# compile commands of the release build (run `cmake --preset release`
# first). Ends with a failure status, listing what is off.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BRIMVALE_STYLE_BUILD:-build/release}
status=0

mapfile -t all < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h')
echo "clang-format: ${#all[@]} files"
clang-format --dry-run -Werror "${all[@]}" || status=1

if [ ! -f "$build/compile_commands.json" ]; then
  echo "no $build/compile_commands.json: configure the release build first" >&2
  exit 1
fi
# Only the translation units the build compiles: headers are checked
# through them.
mapfile -t units < <(git ls-files -- 'src/*.cpp')
echo "clang-tidy (.clang-tidy: function size, bugprone, performance): ${#units[@]} files"
tidy_log=$(mktemp)
trap 'rm -f "$tidy_log"' EXIT
# One clang-tidy per core, a few files each: parsing is what takes the time.
if ! printf '%s\0' "${units[@]}" | xargs -0 -n 4 -P "$(nproc)" clang-tidy -p "$build" --quiet \
    --warnings-as-errors='*' --header-filter='^'"$PWD"'/src/' \
    >"$tidy_log" 2>&1; then
  grep -E 'warning:|error:' "$tidy_log" | sort -u || cat "$tidy_log"
  status=1
fi
exit $status
