#!/usr/bin/env bash
# The installed Wayland kiosk session, run as a display manager runs it, by
# an unprivileged user (cage refuses to run as root), inside cage with its
# headless back end and software rendering: the trainer's window covers the
# output (grim's screenshot of the output shows the start menu in the
# layout for the output's size) and survives its first five seconds; killed
# with SIGSEGV it comes back; left through its quit confirmation it comes
# back too; the session script's end ends cage.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/common.sh"
pkg_need_root

SESSION=$(sed -n 's/^Exec=//p' /usr/share/wayland-sessions/brimvale-kiosk-wayland.desktop)
[ -x "$SESSION" ] || { e2e_log "no session program ($SESSION)"; exit 1; }

# The test user, made here when the machine has none, and removed again.
USER_NAME=brimvale-test
MADE_USER=""
if ! id "$USER_NAME" >/dev/null 2>&1; then
  as_root useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$USER_NAME"
  MADE_USER=1
fi
RUNTIME=$(mktemp -d /tmp/brimvale-wayland.XXXXXX)
cleanup() {
  local p
  if [ -n "${SESSION_PID:-}" ]; then
    for p in $(e2e_descendants "$SESSION_PID"); do as_root kill -9 "$p" 2>/dev/null || true; done
  fi
  e2e_cleanup
  as_root rm -rf "$RUNTIME"
  if [ -n "$MADE_USER" ]; then
    # Everything of the user made here is this test's.
    e2e_wait_until 10 [ -z "$(pgrep -u "$USER_NAME" || true)" ] ||
      for p in $(pgrep -u "$USER_NAME"); do as_root kill -9 "$p" 2>/dev/null || true; done
    e2e_wait_until 5 as_root userdel "$USER_NAME" || e2e_log "could not remove the user $USER_NAME"
  fi
}
trap cleanup EXIT

# The user's runtime folder, and a cage that turns the headless output by
# 180 degrees. Not for the program's sake: cage 0.1.4 hands a client's
# buffer that covers the whole output straight to the output, and its
# screen capture then returns the last frame it composed itself, from
# before the trainer covered the output; a turned output is always composed.
mkdir -p "$RUNTIME/bin" "$RUNTIME/config"
cat >"$RUNTIME/bin/cage" <<'EOF'
#!/bin/sh
exec /usr/bin/cage -r -r "$@"
EOF
chmod 755 "$RUNTIME/bin" "$RUNTIME/bin/cage"
as_root chown -R "$USER_NAME:" "$RUNTIME"
as_root chmod 700 "$RUNTIME"

USER_ENV=(PATH="$RUNTIME/bin:/usr/bin:/bin" HOME="$RUNTIME" XDG_RUNTIME_DIR="$RUNTIME"
  XDG_CONFIG_HOME="$RUNTIME/config" WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1)
as_user() { as_root runuser -u "$USER_NAME" -- env -i "${USER_ENV[@]}" "$@"; }

# A session bus, as the display manager's session has one.
as_user dbus-run-session -- "$SESSION" >"$E2E_TMP/session.log" 2>&1 &
SESSION_PID=$!
E2E_PIDS+=($SESSION_PID)

trainer() { pgrep -u "$USER_NAME" -x brimvale || true; }
one_trainer() { [ "$(trainer | wc -w)" = 1 ]; }
# The X display and Wayland display the trainer was given.
trainer_env() { tr '\0' '\n' <"/proc/$1/environ" | sed -n "s/^$2=//p"; }
in_session() { as_user DISPLAY="$XD" WAYLAND_DISPLAY="$WD" "$@"; }
window_up() { [ -n "$(in_session xdotool search --onlyvisible --name '^Brimvale$' 2>/dev/null)" ]; }
covers_output() {
  local win
  win=$(in_session xdotool search --onlyvisible --name '^Brimvale$' | head -1)
  [ -n "$win" ] && [ "$(in_session xdotool getwindowgeometry --shell "$win" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=//p' | tr '\n' ' ')" = "0 0 $OW $OH " ]
}
# grim's picture of the output.
grab() {
  in_session grim "$RUNTIME/shot.png" && cp "$RUNTIME/shot.png" "$E2E_OUT/$E2E_NAME-$1.png" && echo "$E2E_OUT/$E2E_NAME-$1.png"
}
menu_covers() { local s; s=$(grab "$1") && e2e_menu_covers "$s"; }

# trainer_up NAME: one trainer's checks; sets TRAINER.
trainer_up() {
  local name=$1
  e2e_check "$name: a trainer runs" e2e_wait_until 30 one_trainer
  TRAINER=$(trainer)
  XD=$(trainer_env "$TRAINER" DISPLAY)
  WD=$(trainer_env "$TRAINER" WAYLAND_DISPLAY)
  e2e_log "$name: trainer $TRAINER on X display $XD through Wayland display $WD"
  e2e_check "$name: its window appears" e2e_wait_until 20 window_up
  local up=$SECONDS
  read -r OW OH < <(in_session xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')
  e2e_check "$name: it covers the ${OW}x${OH} output" covers_output
  e2e_check "$name: grim shows the start menu over the output" e2e_wait_until 20 menu_covers "menu-$name"
  local left=$((up + 5 - SECONDS))
  [ "$left" -le 0 ] || e2e_hold "$left" "the rest of its first five seconds"
  e2e_check "$name: it survives its first five seconds" [ "$(trainer)" = "$TRAINER" ]
}

trainer_up first
shot=$(grab first-size)

# Waiting on its start menu, the trainer costs nothing here either: what the
# X server sees over five seconds is counted, and the processor time of the
# trainer, cage and XWayland is summed meanwhile.
XA=${BRIMVALE_X_ACTIVITY:-}
if [ -x "$XA" ]; then
  ticks() { awk '{s += $14 + $15} END {print s + 0}' $(printf '/proc/%s/stat ' "$@") 2>/dev/null || echo 0; }
  procs=("$TRAINER" $(pgrep -u "$USER_NAME" -x cage || true) $(pgrep -u "$USER_NAME" -x Xwayland || true))
  win=$(in_session xdotool search --onlyvisible --name '^Brimvale$' | head -1)
  t0=$(ticks "${procs[@]}")
  counted=$(in_session "$XA" count 5 "$win")
  t1=$(ticks "${procs[@]}")
  used_ms=$(((t1 - t0) * 1000 / $(getconf CLK_TCK)))
  e2e_log "idle on the menu: $counted; processor ${used_ms} ms in 5 s (trainer, cage, XWayland)"
  read -r _ stacking _ restacks _ props _ <<<"$counted"
  e2e_check "idle on the menu: the stacking list changes at most twice" [ "${stacking:-99}" -le 2 ]
  e2e_check "idle on the menu: the windows are restacked at most twice" [ "${restacks:-99}" -le 2 ]
  e2e_check "idle on the menu: the window's properties change at most twice" [ "${props:-99}" -le 2 ]
  e2e_check "idle on the menu: under a tenth of a core" [ "$used_ms" -lt 500 ]
else
  e2e_log "x_activity not built: the idle count is left out"
fi
e2e_check "the screenshot has the output's size" [ "$(identify -format '%wx%h' "$shot")" = "${OW}x${OH}" ]

FIRST=$TRAINER
kill -SEGV "$FIRST"
new_trainer() { local t; t=$(trainer); [ -n "$t" ] && [ "$t" != "$FIRST" ]; }
e2e_check "after SIGSEGV a new trainer comes up" e2e_wait_until 20 new_trainer
trainer_up restarted

SECOND=$TRAINER
win=$(in_session xdotool search --onlyvisible --name '^Brimvale$' | head -1)
in_session xdotool key --delay 80 Escape
# The quit panel is open and drawn before Enter answers it.
[ -x "$XA" ] && [ -n "$win" ] && { in_session "$XA" settle 60 300 "$win" || e2e_log "the trainer did not settle"; }
in_session xdotool key --delay 80 Return
after_quit() { local t; t=$(trainer); [ -n "$t" ] && [ "$t" != "$SECOND" ]; }
e2e_check "after the quit a new trainer comes within 15 s" e2e_wait_until 15 after_quit
trainer_up after-quit

script=$(pgrep -u "$USER_NAME" -f 'libexec/brimvale/brimvale-session' | head -1 || true)
[ -n "$script" ] && as_root kill -TERM "$script"
e2e_wait_exit "$SESSION_PID" 20
e2e_check "the session script's end ends the session" [ "$E2E_STATUS" != timeout ]
e2e_check "no trainer is left" [ -z "$(trainer)" ]
e2e_check "cage has ended" [ -z "$(pgrep -u "$USER_NAME" -x cage || true)" ]
e2e_finish
