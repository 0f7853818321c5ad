#!/usr/bin/env bash
# SALPO on an X display of two screens (Xvfb -screen 0 ... -screen 1 ...)
# whose keyboard layout lets keys break grabs (xkb's grab:break_actions:
# Ctrl+Alt+KP_Divide ends every grab), with a window manager (openbox) and
# a compositor (xcompmgr) on screen 0, a shell's xterm on screen 0 and an
# xterm on screen 1. Keys go in through XTEST (xdotool without --window), as
# a person's do; a second client (x11_client.py, on either screen) tries the
# grabs, finds the top window and compares the screen with the lock screen.
# Every screen: a lock started on either screen covers both, each with the
# lock screen drawn on it, also over a window mapped later on the other;
# opened, it gives the keyboard's focus back to the window that had it.
# A broken grab: after Ctrl+Alt+KP_Divide the grabs are the lock's again at
# once, a command typed to the shell afterwards never runs, and the keys
# typed right after the break still reach the lock (its password opens
# it); as often as the keys are pressed, and when another client takes the
# keyboard in the moment it is free, the lock takes it back once let go.
# The lock's connection closed by the server (the key that kills the client
# with a grab, another client's KillClient): the lock holds the display
# again at once. A window of the lock moved, unmapped, reparented or
# destroyed by another client: the lock is whole again at once.
# Arguments: the build directory.
set -u
bin=$(cd "$1" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
salpo=$bin/salpo
client="/usr/bin/python3 $src/tests/lock/x11_client.py"
breaker="/usr/bin/python3 $src/tests/lock/x11_break_client.py"
fixture=$src/tests/support/lock_screen.txt
skip() { echo "SKIP: ${0##*/}: $*"; exit 77; }
[ "$(uname -s)" = Linux ] || skip "needs Linux"
command -v dpkg-query >/dev/null || skip "needs Debian's packages"

. "$src/scripts/packages.sh"
test_packages x11

tmp=$(mktemp -d)
pids=()
finish() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$tmp"
}
trap finish EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }
# within SECONDS WHAT COMMAND...: until the command succeeds, at most that long.
within() {
  local tries=$(($1 * 10)) what=$2 i
  shift 2
  for i in $(seq "$tries"); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "waited in vain for $what"
  return 1
}
wait_for() { within 60 "$@"; }
# on SCREEN CLIENT-ARGS...: the second client's answer on that screen.
on() {
  local s=$1
  shift
  DISPLAY=$display.$s $client "$@" 2>&1
}
says() { [ "$($client "$1" 2>&1)" = "$2" ]; }
# covered: both screens' top windows the lock's, each showing the lock screen.
covered() {
  local s
  for s in 0 1; do
    [ "$(on "$s" lock)" = yes ] && [ "$(on "$s" screen "$fixture")" = same ] || return 1
  done
}

Xvfb -displayfd 3 -screen 0 1280x800x24 -screen 1 1024x768x24 -nolisten tcp \
  3>"$tmp/display" 2>"$tmp/xvfb.log" &
pids+=($!)
wait_for "Xvfb's display number" test -s "$tmp/display" || exit 1
display=:$(head -n1 "$tmp/display")
export DISPLAY=$display.0
unset WAYLAND_DISPLAY
openbox >/dev/null 2>&1 &
pids+=($!)
xcompmgr >/dev/null 2>&1 &
pids+=($!)
wait_for "openbox and xcompmgr" says wm yes || exit 1
# The keys that break grabs, as an administrator may have set them.
setxkbmap us -option grab:break_actions

# Screen 1 shows a window of its own, which the lock must hide.
xterm -display "$display.1" -geometry 80x40+0+0 -e sh -c 'yes SALAISTA; sleep 600' &
pids+=($!)
wait_for "the xterm on screen 1" sh -c "[ \$(DISPLAY=$display.1 $client lit) -gt 10000 ]"

# The shell in its xterm, having run a command typed at it.
. "$(dirname "$0")/x11_shell.sh"
start_shell

# lock NAME [SCREEN]: SALPO in an xterm of its own on screen 0, or without a
# terminal on SCREEN, its exit code in $tmp/NAME.rc; waits until it holds
# the display.
lock() {
  local name=$1 screen=${2-}
  rm -f "$tmp/$name.rc"
  if [ -z "$screen" ]; then
    xterm -title "salpo-$name" -e sh -c "$salpo abc; echo \$? > $tmp/$name.rc" &
  else
    DISPLAY=$display.$screen setsid sh -c "$salpo abc; echo \$? > $tmp/$name.rc" \
      </dev/null >"$tmp/$name.out" 2>&1 &
  fi
  wait_for "SALPO ($name) to hold the display" says grabs "1 1"
}
# unlock NAME: the password typed, SALPO ended with 0, the grabs free.
unlock() {
  xdotool type abc
  xdotool key Return
  opened "$1"
}
opened() {
  within 10 "SALPO ($1) to end after the password" test -s "$tmp/$1.rc" || return
  [ "$(cat "$tmp/$1.rc")" = 0 ] || fail "$1: exit code $(cat "$tmp/$1.rc")"
  wait_for "the grabs free after $1" says grabs "0 0"
  on 0 gone | grep -qx yes && on 1 gone | grep -qx yes || fail "$1: a lock window is left"
}

# Every screen covered, whichever the lock starts on; a window mapped later
# on the other screen (a notification) goes under the lock.
[ "$(on 1 lock)" != yes ] || fail "screen 1 looked locked before any lock"
for start in 0 1; do
  other=$((1 - start))
  lock "screen$start" "$start"
  covered || fail "started on screen $start: screen 0: $(on 0 lock), $(on 0 screen "$fixture"); screen 1: $(on 1 lock), $(on 1 screen "$fixture")"
  [ "$(on "$other" grabs)" = "1 1" ] || fail "started on screen $start: grabs seen from screen $other: $(on "$other" grabs)"
  rm -f "$tmp/notify"
  mkfifo "$tmp/notify"
  DISPLAY=$display.$other $client notify <"$tmp/notify" >"$tmp/notify.out" &
  pids+=($!)
  exec 4>"$tmp/notify"
  wait_for "the notification on screen $other" grep -q mapped "$tmp/notify.out"
  wait_for "the lock over the notification on screen $other" covered
  exec 4>&-
  unlock "screen$start"
done

# Opened, the lock gives the keyboard's focus back: the shell, focused when
# the lock started, takes the keys again with nothing activated.
timeout 10 xdotool windowactivate --sync "$shell_window" 2>/dev/null
lock focus 0
unlock focus
xdotool type "touch $tmp/focus-back"
xdotool key Return
within 10 "the shell to have the focus again after the lock" test -e "$tmp/focus-back"

# A grab broken: the grabs are back at once, and a command typed to the
# shell after the break never runs; the window manager having focused the
# shell under the lock changes nothing. Three times over, then the password.
lock broken
for n in 1 2 3; do
  timeout 10 xdotool windowactivate --sync "$shell_window" 2>/dev/null
  xdotool key ctrl+alt+KP_Divide
  within 5 "the grabs back after break $n" says grabs "1 1"
  type_to_shell "ran-after-break-$n"
  covered || fail "after break $n the screens are not the lock's"
done
unlock broken
for n in 1 2 3; do
  [ ! -e "$tmp/ran-after-break-$n" ] || fail "a command typed after break $n ran in the shell"
done

# The keys typed in the same breath as the break reach the lock, not the
# shell that the window manager focused: the password typed so opens it.
lock breath
timeout 10 xdotool windowactivate --sync "$shell_window" 2>/dev/null
xdotool key ctrl+alt+KP_Divide type abc
xdotool key Return
opened breath

# Another client grabs the keyboard the moment the break frees it: once it
# lets go, the lock has it again, still covering both screens.
lock race
for n in 1 2 3; do
  echo "race $n: the other client $($breaker race)"
  within 5 "the grabs back after the race $n" says grabs "1 1"
  covered || fail "after the race $n the screens are not the lock's"
done
unlock race

# The lock's connection closed by the server: by the key that kills the
# client holding a grab (Ctrl+Alt+KP_Multiply), with keys typed in the same
# breath, and by another client's KillClient. The lock is back at once, the
# shell gets nothing, and the password still opens it.
lock killed
for how in key client; do
  timeout 10 xdotool windowactivate --sync "$shell_window" 2>/dev/null
  if [ "$how" = key ]; then
    xdotool key ctrl+alt+KP_Multiply type "touch $tmp/ran-in-breath"
    xdotool key Return
  else
    [ "$($breaker kill)" = killed ] || fail "no lock window to kill"
  fi
  within 5 "the grabs back after the kill ($how)" says grabs "1 1"
  type_to_shell "ran-after-kill-$how"
  covered || fail "after the kill ($how) the screens are not the lock's"
done
unlock killed
for f in ran-in-breath ran-after-kill-key ran-after-kill-client; do
  [ ! -e "$tmp/$f" ] || fail "the shell ran a command typed after the lock's connection closed ($f)"
done

# Another client moves, unmaps, reparents or destroys a window of the lock,
# on the root or on the composite overlay window: the lock puts it back, or
# makes it anew, still holding the grabs.
lock tampered
for where in root overlay; do
  for how in move unmap reparent destroy; do
    [ "$($breaker tamper "$how" "$where")" = done ] || fail "no lock window to $how on the $where"
    within 5 "the lock whole again after $how on the $where" covered
    says grabs "1 1" || fail "after $how on the $where the grabs are not the lock's"
  done
done
unlock tampered

[ "$failed" = 0 ] && echo "PASS: SALPO covers every screen and takes a broken grab back"
exit "$failed"
