#!/usr/bin/env bash
# Runs bench_read_aloud against a speech-dispatcher of its own: the real
# Russian voice (espeak-ng) playing into ALSA's null device, its socket in a
# private runtime folder; the benchmark stops it (SIGSTOP) to time the calls
# against a service that hangs.
#
#   tests/bench/bench_read_aloud.sh [build/release]
set -euo pipefail
BUILD=${1:-build/release}
BENCH=$BUILD/bench/bench_read_aloud
[ -x "$BENCH" ] || { echo "build the bench_read_aloud target first" >&2; exit 1; }
TMP=$(mktemp -d)
trap 'kill "${SPEECHD:-}" 2>/dev/null || true; kill -CONT "${SPEECHD:-}" 2>/dev/null || true; rm -rf "$TMP"' EXIT
export XDG_RUNTIME_DIR=$TMP/run XDG_CONFIG_HOME=$TMP/config HOME=$TMP/home
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher" "$HOME" "$TMP/log"
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$HOME/.asoundrc"
cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<CONF
LogLevel 2
LogDir "$TMP/log"
AudioOutputMethod "alsa"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
DefaultLanguage "ru"
CONF
speech-dispatcher -s -t 0 >"$TMP/speechd.out" 2>&1 &
SPEECHD=$!
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" ] && break; sleep 0.1; done
BRIMVALE_SPEECHD_PID=$SPEECHD "$BENCH" "${@:2}"
