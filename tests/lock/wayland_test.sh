#!/usr/bin/env bash
# SALPO on a real Wayland compositor: headless sway and labwc, each with a
# foot terminal running a shell. Keys go in through wtype (the virtual
# keyboard), which the compositor gives to the lock alone while the session
# is locked; screenshots come from grim, and lock_picture.py judges them
# against the fixture by the characters' own shapes (the frame's double
# lines two strokes with a gap).
# For each compositor: a command typed at the shell runs; while SALPO holds
# the session a command typed the same way does not, and every output shows
# only the lock screen, an output added while locked too (sway); the
# password opens, exit 0, and the shell takes keys again. SALPO typed at
# the shell locks the same and opens with the password. After SIGKILL the
# session stays locked, and a new SALPO takes it over and opens; after
# SIGTERM the session is given back. A second SALPO while one holds the
# session is refused at once, exit 5. Started as an X program of sway's
# Xwayland without WAYLAND_DISPLAY, SALPO locks the Wayland session, and
# refuses where no Wayland socket can be found. Weston,
# which offers no session lock, is refused, exit 5.
# Run as root, the compositors and the programs run as the user nobody.
# Arguments: the build directory.
set -u
bin=$(cd "$1" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
skip() { echo "SKIP: ${0##*/}: $*"; exit 77; }
[ "$(uname -s)" = Linux ] || skip "needs Linux"
command -v dpkg-query >/dev/null || skip "needs Debian's packages"

. "$src/scripts/packages.sh"
# sway offers the session lock from 1.8 on: Debian 12 has 1.7.
sway_version=$(dpkg-query -W -f='${Version}' sway 2>/dev/null)
[ -n "$sway_version" ] || sway_version=$(apt-cache policy sway 2>/dev/null | sed -n 's/ *Candidate: //p')
if [ -z "$sway_version" ] || [ "$sway_version" = "(none)" ] || dpkg --compare-versions "$sway_version" lt 1.8; then
  skip "sway ${sway_version:-(none)} has no session lock; runs in CI's Debian 13 root"
fi
test_packages wayland

tmp=$(mktemp -d)
chmod 755 "$tmp"
# The compositors and their clients start in the test's own folder: run as
# nobody, they could not enter a build tree in root's home.
cd "$tmp"
pids=()
finish() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  rm -rf "$tmp"
}
trap finish EXIT
# What the user who runs the compositor needs, in a folder of its own.
cp "$bin/salpo" "$src/tests/lock/lock_picture.py" "$src/tests/support/lock_screen.txt" "$tmp/"
salpo=$tmp/salpo
picture="/usr/bin/python3 $tmp/lock_picture.py $tmp/lock_screen.txt"
# "${as_user[@]}" COMMAND...: the command as the user that runs the
# compositor, in the process that the shell starts for it (so that $! of a
# command started in the background is the command's own pid).
if [ "$(id -u)" -eq 0 ]; then
  chown nobody "$tmp"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env -- env HOME="$tmp" PATH="$PATH")
  # Xwayland (labwc starts it) needs the X sockets' folder to be root's.
  mkdir -p /tmp/.X11-unix && chown root:root /tmp/.X11-unix && chmod 1777 /tmp/.X11-unix
else
  as_user=(env)
  owner=$(stat -c %u /tmp/.X11-unix 2>/dev/null || echo 0)
  [ "$owner" = 0 ] || skip "/tmp/.X11-unix belongs to uid $owner, not root: Xwayland does not start"
fi
failed=0
fail() { echo "FAIL [$compositor]: $*"; failed=1; }
# wait_for WHAT COMMAND...: until the command succeeds, at most 30 seconds.
wait_for() {
  local what=$1 i
  shift
  for i in $(seq 300); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "waited in vain for $what"
  return 1
}
# in_session COMMAND...: a client of the compositor, as its user.
in_session() { "${as_user[@]}" XDG_RUNTIME_DIR="$run" WAYLAND_DISPLAY="$socket" "$@"; }
# type TEXT...: wtype's words, each followed by Return. wtype drops the
# first key of every call after its first one: a Shift comes first.
type_keys() {
  local args=() word
  for word in "$@"; do args+=("$word" -k Return); done
  in_session wtype -k Shift_L "${args[@]}"
}
# shot [OUTPUT]: the lock_picture.py verdict on what the output shows now.
shot() {
  rm -f "$tmp/shot.ppm"
  in_session grim -t ppm ${1:+-o "$1"} "$tmp/shot.ppm" 2>/dev/null || { echo "no screenshot"; return; }
  $picture "$tmp/shot.ppm" "$stray"
}
shows_lock() { [ "$(shot "$@")" = same ]; }
# ran NAME: the shell's command "touch NAME" typed; true once it ran.
ran() { [ -e "$tmp/$1" ]; }

# start_compositor NAME COMMAND...: the compositor headless, its socket in a
# runtime folder of its own, a foot terminal with a shell that has run a
# command typed at it.
start_compositor() {
  compositor=$1
  shift
  run=$tmp/run-$compositor
  mkdir -m 700 "$run"
  [ "$(id -u)" -ne 0 ] || chown nobody "$run"
  "${as_user[@]}" XDG_RUNTIME_DIR="$run" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    "$@" >"$tmp/$compositor.log" 2>&1 &
  pids+=($!)
  wait_for "$compositor's socket" sh -c "ls $run/wayland-[0-9] " || return 1
  socket=$(basename "$(ls "$run"/wayland-[0-9] | head -n1)")
  "${as_user[@]}" XDG_RUNTIME_DIR="$run" WAYLAND_DISPLAY="$socket" foot -e bash --norc --noprofile -i \
    >/dev/null 2>&1 &
  pids+=($!)
  # Keys typed before foot has the focus reach nothing: typed again until
  # the command has run (touch twice is touch once).
  local try
  for try in $(seq 30); do
    type_keys "touch $tmp/ready-$compositor"
    sleep 0.3
    ran "ready-$compositor" && return 0
  done
  fail "the shell in foot never ran a command typed at it"
  return 1
}

# lock NAME: SALPO with the password abc and no terminal, as a key binding
# starts it; its pid in $tmp/NAME.pid, its exit code in $tmp/NAME.rc; waits
# until the output shows the lock screen.
lock() {
  rm -f "$tmp/$1.rc" "$tmp/$1.pid"
  in_session sh -c "$salpo abc </dev/null >$tmp/$1.out 2>&1 & echo \$! >$tmp/$1.pid; wait \$!; echo \$? >$tmp/$1.rc" &
  wait_for "SALPO ($1) to lock" shows_lock
}
opened() {  # NAME: the password opens it, exit 0, and the shell takes keys again
  type_keys abc
  wait_for "SALPO ($1) to end after the password" test -s "$tmp/$1.rc"
  [ "$(cat "$tmp/$1.rc" 2>/dev/null)" = 0 ] || fail "$1: exit code $(cat "$tmp/$1.rc" 2>/dev/null): $(cat "$tmp/$1.out")"
  given_back "$1"
}
given_back() {  # NAME: typed commands run again
  local try
  for try in $(seq 10); do
    type_keys "touch $tmp/after-$1-$compositor"
    sleep 0.3
    ran "after-$1-$compositor" && return 0
  done
  fail "the shell takes no keys after $1"
}

check_compositor() {
  # Locked: a typed command does not run, only the lock shows.
  lock password
  type_keys "touch $tmp/ran-while-locked-$compositor"
  sleep 0.5
  shows_lock || fail "while locked: $(shot)"
  # A second lock while one holds the session: refused at once.
  in_session "$salpo" abc </dev/null >"$tmp/second.out" 2>&1
  rc=$?
  [ "$rc" = 5 ] || fail "a second SALPO: exit code $rc, not 5"
  grep -q "joten mit.*n ei lukittu" "$tmp/second.out" || fail "a second SALPO said $(cat "$tmp/second.out")"
  opened password
  ran "ran-while-locked-$compositor" && fail "a command typed while locked ran"

  # Typed at the shell, in the terminal: the session is locked the same.
  rm -f "$tmp/terminal.rc"
  type_keys "$salpo abc; echo \$? > $tmp/terminal.rc"
  wait_for "SALPO started at the shell to lock" shows_lock
  type_keys "touch $tmp/ran-in-terminal-$compositor"
  type_keys abc
  wait_for "SALPO started at the shell to end" test -s "$tmp/terminal.rc"
  [ "$(cat "$tmp/terminal.rc")" = 0 ] || fail "SALPO at the shell: exit code $(cat "$tmp/terminal.rc")"
  given_back terminal
  ran "ran-in-terminal-$compositor" && fail "a command typed while SALPO held the terminal's session ran"

  # SIGKILL: the session stays locked, a new SALPO takes it over and opens.
  lock killed
  kill -KILL "$(cat "$tmp/killed.pid")"
  wait_for "SALPO to die of SIGKILL" test -s "$tmp/killed.rc"
  sleep 0.3
  type_keys "touch $tmp/ran-after-kill-$compositor"
  sleep 0.5
  ran "ran-after-kill-$compositor" && fail "after SIGKILL a typed command ran"
  lock takeover
  opened takeover
  ran "ran-after-kill-$compositor" && fail "after SIGKILL a typed command ran"

  # SIGTERM gives the session back.
  lock terminated
  kill -TERM "$(cat "$tmp/terminated.pid")"
  wait_for "SALPO to end at SIGTERM" test -s "$tmp/terminated.rc"
  given_back SIGTERM

  # An output added while locked is covered too; the focus is put back on
  # the terminal's output after.
  if [ "$compositor" = sway ]; then
    lock output
    in_session swaymsg -s "$(ls "$run"/sway-ipc.*.sock)" create_output >/dev/null
    wait_for "the lock on an output added while locked" shows_lock HEADLESS-2
    type_keys abc
    wait_for "SALPO (output) to end after the password" test -s "$tmp/output.rc"
    in_session swaymsg -s "$(ls "$run"/sway-ipc.*.sock)" focus output HEADLESS-1 >/dev/null
    given_back output
  fi
}

# Pixels of another colour let pass in a screenshot: labwc draws its pointer.
stray=0
printf 'output HEADLESS-1 resolution 1280x800 bg #335577 solid_color\ndefault_border none\nseat * hide_cursor 0\nexec sh -c "echo \\$DISPLAY > %s/sway-display"\n' \
  "$tmp" >"$tmp/sway.conf"
if start_compositor sway sway -c "$tmp/sway.conf"; then
  check_compositor
  # An X program of Xwayland, without WAYLAND_DISPLAY: the Wayland session
  # is locked, through the socket in the runtime folder.
  wait_for "sway's DISPLAY" test -s "$tmp/sway-display"
  xdisplay=$(cat "$tmp/sway-display")
  rm -f "$tmp/xwayland.rc"
  "${as_user[@]}" XDG_RUNTIME_DIR="$run" DISPLAY="$xdisplay" sh -c "$salpo abc </dev/null >$tmp/xwayland.out 2>&1; echo \$? >$tmp/xwayland.rc" &
  # (sway has two outputs by now.)
  wait_for "SALPO of Xwayland to lock the session" shows_lock HEADLESS-1 || cat "$tmp/xwayland.out"
  shows_lock HEADLESS-2 || fail "SALPO of Xwayland: the second output shows $(shot HEADLESS-2)"
  type_keys abc
  wait_for "SALPO of Xwayland to end" test -s "$tmp/xwayland.rc"
  [ "$(cat "$tmp/xwayland.rc")" = 0 ] || fail "Xwayland: exit code $(cat "$tmp/xwayland.rc"): $(cat "$tmp/xwayland.out")"
  # With no Wayland socket to be found (a runtime folder without one), the
  # X display of Xwayland is not locked either: refused.
  mkdir -m 700 "$tmp/empty-run"
  [ "$(id -u)" -ne 0 ] || chown nobody "$tmp/empty-run"
  "${as_user[@]}" XDG_RUNTIME_DIR="$tmp/empty-run" DISPLAY="$xdisplay" "$salpo" abc </dev/null >"$tmp/nosocket.out" 2>&1
  rc=$?
  [ "$rc" = 5 ] || fail "Xwayland without a Wayland socket: exit code $rc, not 5"
  type_keys "touch $tmp/after-nosocket"
  wait_for "the shell to take keys beside Xwayland's refused lock" ran after-nosocket
fi
stray=200
start_compositor labwc labwc && check_compositor

# Weston offers no session lock: refused, nothing locked.
compositor=weston
run=$tmp/run-weston
mkdir -m 700 "$run"
[ "$(id -u)" -ne 0 ] || chown nobody "$run"
"${as_user[@]}" XDG_RUNTIME_DIR="$run" weston --backend=headless --socket=wayland-1 >"$tmp/weston.log" 2>&1 &
pids+=($!)
if wait_for "weston's socket" test -S "$run/wayland-1"; then
  socket=wayland-1
  in_session "$salpo" abc </dev/null >"$tmp/weston.out" 2>&1
  rc=$?
  [ "$rc" = 5 ] || fail "weston: exit code $rc, not 5"
  tr '\n' ' ' <"$tmp/weston.out" | grep -q "Wayland.*ei lukittu" || fail "weston: SALPO said $(cat "$tmp/weston.out")"
fi

[ "$failed" = 0 ] && echo "PASS: SALPO locks the Wayland session"
exit "$failed"
