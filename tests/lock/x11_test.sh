#!/usr/bin/env bash
# SALPO on a real X server: Xvfb with a window manager (openbox) and a
# compositor (xcompmgr), an xterm running SALPO and a second xterm with a
# shell. Keys go in through XTEST (xdotool without --window), as a person's
# do; a second client (x11_client.py) tries the grabs, finds the top window
# and judges the screen against the fixture by the characters' own shapes
# (lock_picture.py: the frame's double lines two strokes with a gap), never
# by the font that SALPO reads.
# While locked: a command typed with the shell's xterm focused never runs,
# the other client's grabs fail, the lock's window is on top and covers the
# root, a window mapped later (a notification) does not show, and the
# screen is the lock screen, drawn anew when RandR makes the screen
# smaller. With a Finnish layout a password holding Ä
# opens when typed as ä. After the password, SIGTERM, SIGHUP, SIGSEGV and
# SIGKILL the grabs are free, the windows gone and typing reaches the shell
# again. With no terminal (standard input /dev/null) the display is locked
# the same, and without the console font too, in the server's own. A
# password pasted in one batch with 260 more keys and its Enter opens.
# Refused, nothing locked: a keyboard another client holds, a Wayland
# desktop; DISPLAY=localhost:10 locks the terminal as before. Last, tmux's
# lock-client with SALPO as its lock-command: only the password opens.
# Arguments: the build directory.
set -u
bin=$(cd "$1" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
salpo=$bin/salpo
client="/usr/bin/python3 $src/tests/lock/x11_client.py"
fixture=$src/tests/support/lock_screen.txt
skip() { echo "SKIP: ${0##*/}: $*"; exit 77; }
[ "$(uname -s)" = Linux ] || skip "needs Linux"
command -v dpkg-query >/dev/null || skip "needs Debian's packages"

. "$src/scripts/packages.sh"
# The X stage's packages, as scripts/packages.sh lists them.
test_packages x11

tmp=$(mktemp -d)
pids=()
finish() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  tmux -L "salpo-x11-$$" kill-server 2>/dev/null
  rm -rf "$tmp"
}
trap finish EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }
# wait_for WHAT COMMAND...: until the command succeeds, at most a minute of
# the clock's time however slow each try is (a loaded machine, a sanitizer).
wait_for() {
  local what=$1 end=$((SECONDS + 60))
  shift
  while [ "$SECONDS" -lt "$end" ]; do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "waited in vain for $what"
  return 1
}
says() { [ "$($client "$1" 2>&1)" = "$2" ]; }

# A display of its own: Xvfb picks a free number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
pids+=($!)
wait_for "Xvfb's display number" test -s "$tmp/display" || exit 1
export DISPLAY=:$(head -n1 "$tmp/display")
unset WAYLAND_DISPLAY
openbox >/dev/null 2>&1 &
pids+=($!)
xcompmgr >/dev/null 2>&1 &
pids+=($!)
wait_for "openbox and xcompmgr" says wm yes || exit 1
setxkbmap us

# The shell in its xterm, having run a command typed at it.
. "$(dirname "$0")/x11_shell.sh"
start_shell

# lock NAME: SALPO in an xterm of its own (in the terminal's foreground:
# a shell without job control), its pid in $tmp/NAME.pid, its exit code in
# $tmp/NAME.rc; waits until the display is held.
lock() {
  local name=$1
  rm -f "$tmp/$name.rc" "$tmp/$name.pid"
  xterm -title "salpo-$name" -e sh -c "$salpo abc & echo \$! > $tmp/$name.pid; wait \$!; echo \$? > $tmp/$name.rc" &
  wait_for "SALPO ($name) to hold the display" says grabs "1 1"
}
# freed NAME: the grabs free again, the windows gone, and typing reaches the shell.
freed() {
  wait_for "the grabs free after $1" says grabs "0 0"
  says gone yes || fail "a lock window is left after $1"
  type_to_shell "after-$1"
  wait_for "the shell to take keys again after $1" test -e "$tmp/after-$1"
}

# Locked: nothing reaches another client.
lock password
says lock yes || fail "while locked: $($client lock)"
type_to_shell ran-while-locked
xdotool click 1
says grabs "1 1" || fail "another client grabbed the keyboard or the pointer"
[ "$($client screen "$fixture")" = same ] || fail "the locked screen: $($client screen "$fixture")"
# A notification: an override-redirect window mapped after the lock.
mkfifo "$tmp/notify"
$client notify <"$tmp/notify" >"$tmp/notify.out" &
pids+=($!)
exec 4>"$tmp/notify"
wait_for "the notification to map" grep -q mapped "$tmp/notify.out"
wait_for "the lock over the notification" sh -c "[ \"\$($client screen $fixture)\" = same ]"
exec 4>&-
# The screen made smaller (RandR): the lock covers it and draws anew for it;
# then back.
xrandr --fb 1000x700 >/dev/null 2>&1
wait_for "the lock at 1000 x 700" sh -c "[ \"\$($client screen $fixture)\" = same ] && [ \"\$($client lock)\" = yes ]"
xrandr --fb 1280x800 --output screen --mode 1280x800
wait_for "the lock at 1280 x 800 again" sh -c "[ \"\$($client screen $fixture)\" = same ] && [ \"\$($client lock)\" = yes ]"
xdotool type abc
xdotool key Return
wait_for "SALPO to end after the password" test -s "$tmp/password.rc"
[ "$(cat "$tmp/password.rc")" = 0 ] || fail "exit code after the password: $(cat "$tmp/password.rc")"
freed password
[ ! -e "$tmp/ran-while-locked" ] || fail "a command typed while locked ran in the other xterm"

# Every other way out gives the display back (a crash's signal too);
# SIGKILL through the server.
for sig in TERM HUP SEGV KILL; do
  lock "$sig"
  kill -s "$sig" "$(cat "$tmp/$sig.pid")"
  freed "$sig"
done

# A Finnish layout: Ä in the password, typed as ä on the layout's own key,
# @, which the layout gives with AltGr+2, and é from the dead key ´ and e
# (é stays as it is: only å, ä and ö are folded).
setxkbmap fi
rm -f "$tmp/fi.rc"
xterm -title salpo-fi -e sh -c "LC_ALL=C.UTF-8 $salpo 'ÄB@Cé'; echo \$? > $tmp/fi.rc" &
wait_for "SALPO (fi) to hold the display" says grabs "1 1"
xdotool key adiaeresis b
xdotool type @
xdotool key c dead_acute e Return
wait_for "SALPO to open with ä" test -s "$tmp/fi.rc"
[ "$(cat "$tmp/fi.rc" 2>/dev/null)" = 0 ] || fail "the Finnish layout's ä did not open"
setxkbmap us
freed fi

# No terminal at all, as a window manager's key binding starts it.
setsid "$salpo" abc </dev/null >"$tmp/alone.out" 2>&1 &
alone=$!
wait_for "SALPO without a terminal to hold the display" says grabs "1 1"
says lock yes || fail "without a terminal: $($client lock)"
# Stray signals end no lock, with no terminal to give back either.
for sig in USR1 USR2 ALRM PIPE INT QUIT; do kill -"$sig" "$alone" 2>/dev/null; done
says grabs "1 1" || fail "without a terminal, a stray signal ended the lock"
xdotool type abc
xdotool key Return
wait "$alone"
rc=$?
[ "$rc" = 0 ] || fail "without a terminal, exit code $rc: $(cat "$tmp/alone.out")"
freed alone

# A paste in one batch: the 40 letters of the longest password, 260 more
# past them and the Enter, all waiting when SALPO reads (stopped while they
# are typed). Only the first 40 count, and the Enter opens.
word=$(printf 'salasana%.0s' 1 2 3 4 5)
setsid "$salpo" "$word" </dev/null >"$tmp/paste.out" 2>&1 &
paste=$!
wait_for "SALPO (paste) to hold the display" says grabs "1 1"
kill -STOP "$paste"
wait_for "SALPO (paste) to stop" sh -c "[ \"\$(cut -d' ' -f3 /proc/$paste/stat)\" = T ]"
xdotool type --delay 0 "$word$(printf 'ylimaarainen%.0s' $(seq 21))ylimaara"
xdotool key Return
kill -CONT "$paste"
if wait_for "the pasted password and Enter to open" sh -c "! kill -0 $paste 2>/dev/null"; then
  wait "$paste"
  rc=$?
  [ "$rc" = 0 ] || fail "the pasted password: exit code $rc: $(cat "$tmp/paste.out")"
  freed paste
else
  kill "$paste"
  freed paste-killed
fi

# No console font to read (the fonts' folder hidden in a mount namespace of
# its own): locked all the same, the screen drawn in the server's font.
if unshare -rm true 2>/dev/null; then
  unshare -rm sh -c "mount -t tmpfs none /usr/share/consolefonts && exec $salpo abc" \
    </dev/null >"$tmp/nofont.out" 2>&1 &
  nofont=$!
  wait_for "SALPO without its font to hold the display" says grabs "1 1"
  says lock yes || fail "without the font: $($client lock)"
  [ "$($client lit)" -gt 10000 ] || fail "without the font nothing was drawn"
  xdotool type abc
  xdotool key Return
  wait "$nofont" || fail "without the font: $(cat "$tmp/nofont.out")"
  freed nofont
else
  echo "(no user namespace here: the lock without its font not tried)"
fi

# Refused, nothing locked: the keyboard held by another client.
mkfifo "$tmp/hold"
$client hold <"$tmp/hold" >"$tmp/hold.out" &
pids+=($!)
exec 5>"$tmp/hold"
wait_for "the other client's grab" grep -q held "$tmp/hold.out"
setsid "$salpo" abc </dev/null >"$tmp/busy.out" 2>&1
rc=$?
[ "$rc" = 5 ] || fail "a held keyboard: exit code $rc, not 5"
grep -q "ei saatu haltuun, joten mit.*n ei lukittu" "$tmp/busy.out" ||
  fail "a held keyboard: the message was $(cat "$tmp/busy.out")"
says gone yes || fail "a held keyboard: a lock window is left"
exec 5>&-
wait_for "the other client's grab to end" says grabs "0 0"

# Refused: a Wayland desktop.
WAYLAND_DISPLAY=wayland-0 setsid "$salpo" abc </dev/null >"$tmp/wayland.out" 2>&1
rc=$?
[ "$rc" = 5 ] || fail "WAYLAND_DISPLAY: exit code $rc, not 5"
tr '\n' ' ' <"$tmp/wayland.out" | grep -q "Wayland.*Super+L" || fail "WAYLAND_DISPLAY: the message was $(cat "$tmp/wayland.out")"
says grabs "0 0" || fail "WAYLAND_DISPLAY: something was grabbed"

# A forwarded display locks the terminal alone, as before: SALPO in tmux,
# used as a terminal only (TMUX unset: in a window of a session SALPO
# refuses, since the session's keys open others).
sock=salpo-x11-$$
tmux -L "$sock" -f /dev/null new-session -d -x 80 -y 25 \
  "env -u TMUX DISPLAY=localhost:10 $salpo abc; echo \$? > $tmp/forwarded.rc; sleep 60"
wait_for "the terminal lock in tmux" sh -c "tmux -L $sock capture-pane -p | grep -q 'lukittu salasanalla'"
says grabs "0 0" || fail "DISPLAY=localhost:10 grabbed the display"
tmux -L "$sock" send-keys abc Enter
wait_for "the terminal lock to open" test -s "$tmp/forwarded.rc"
[ "$(cat "$tmp/forwarded.rc")" = 0 ] || fail "DISPLAY=localhost:10: exit code $(cat "$tmp/forwarded.rc")"
tmux -L "$sock" kill-server 2>/dev/null

# tmux's lock-client, SALPO its lock-command: a client attached in an outer
# tmux (a terminal only, TMUX unset as in a terminal of its own), locked; a
# wrong password and Ctrl-C leave it locked, the password opens it.
inner=salpo-x11-inner-$$
outer=salpo-x11-$$
unset DISPLAY
tmux -L "$inner" -f /dev/null new-session -d -x 80 -y 25 "echo SESSIO; sleep 600"
tmux -L "$inner" set -g lock-command "$salpo abc"
tmux -L "$outer" -f /dev/null new-session -d -x 80 -y 25 "env -u TMUX tmux -L $inner attach"
pane() { tmux -L "$outer" capture-pane -p; }
wait_for "the inner session" sh -c "tmux -L $outer capture-pane -p | grep -q SESSIO"
tmux -L "$inner" lock-client
wait_for "tmux's lock" sh -c "tmux -L $outer capture-pane -p | grep -q 'lukittu salasanalla'"
tmux -L "$outer" send-keys abd Enter C-c
tmux -L "$outer" send-keys abc Enter
wait_for "the session again" sh -c "tmux -L $outer capture-pane -p | grep -q SESSIO"
# Had the wrong word or Ctrl-C opened the lock, the password's keys would
# have gone to the session, whose terminal echoes them.
pane | grep -q abc && fail "tmux: the keys after the wrong attempt reached the session"
tmux -L "$inner" kill-server 2>/dev/null

[ "$failed" = 0 ] && echo "PASS: SALPO holds the X display"
exit "$failed"
