#!/usr/bin/env bash
# SALPO on a real kernel's virtual console: Debian's own kernel booted in
# QEMU (TCG), the lock on tty1, run by its owner without privilege, and a
# shell on tty2; keys through QEMU's monitor, the active console read twice
# a second from the serial port.
# While locked, Alt+F2, Alt+Right and chvt stay on tty1; after the password,
# after SIGTERM and after SIGKILL switching works again. A lock started
# right after another was killed outright holds all the same; one started
# where a live program controls the switching refuses and says so. The
# kernel's Alt+SysRq+K kills the lock under Debian's kernel.sysrq=438 and
# does nothing without its value 4. The locked screen
# goes into the log as a screendump and as text, and its text memory holds
# the same 22 rows as the screen memory of the DOS program.
# Arguments: the build directory, "sanitized" in a sanitizer build (or
# ""), and the live owner of a console's switching (tests/lock/vt_owner).
set -eu
bin=$(cd "$1" && pwd)
owner=${3:-$bin/tests/lock/vt_owner}
src=$(cd "$(dirname "$0")/../.." && pwd)
skip() { echo "SKIP: ${0##*/}: $*"; exit 77; }
[ "${2:-}" != sanitized ] ||
  skip "the virtual console test runs in the plain build; a sanitized salpo booted in QEMU would only be slower"
[ "$(uname -s)" = Linux ] && [ "$(uname -m)" = x86_64 ] || skip "needs Linux on x86-64"
command -v dpkg-query >/dev/null || skip "needs Debian's packages"

. "$src/scripts/packages.sh"
# The console stage's packages, as scripts/packages.sh lists them.
test_packages console

# The kernel: the vmlinuz of the current linux-image-*-amd64 package,
# unpacked and never installed, kept in the build tree for the next run.
cache=$bin/vt-test
mkdir -p "$cache"
kernel=$cache/vmlinuz
if [ ! -s "$kernel" ]; then
  package=$(apt-cache depends linux-image-amd64 2>/dev/null |
    awk '$1 == "Depends:" && $2 ~ /^linux-image-.*-amd64$/ { print $2; exit }')
  if [ -z "$package" ] && [ "$(id -u)" -eq 0 ]; then
    apt-get -o DPkg::Lock::Timeout=600 update -qq >/dev/null 2>&1 || true
    package=$(apt-cache depends linux-image-amd64 2>/dev/null |
      awk '$1 == "Depends:" && $2 ~ /^linux-image-.*-amd64$/ { print $2; exit }')
  fi
  [ -n "$package" ] || skip "apt knows no linux-image-amd64 package"
  rm -rf "$cache/deb" && mkdir "$cache/deb"
  (cd "$cache/deb" && apt-get download -qq "$package" >/dev/null 2>&1) ||
    skip "could not fetch $package with apt-get download"
  dpkg-deb -x "$cache"/deb/*.deb "$cache/deb/root"
  cp "$cache"/deb/root/boot/vmlinuz-* "$kernel.part" && mv "$kernel.part" "$kernel"
  rm -rf "$cache/deb"
fi

tmp=$(mktemp -d)
qemu_pid=
monitor_pid=
command_pid=
finish() {
  [ -z "$command_pid" ] || kill "$command_pid" 2>/dev/null || true
  [ -z "$monitor_pid" ] || kill "$monitor_pid" 2>/dev/null || true
  [ -z "$qemu_pid" ] || kill "$qemu_pid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap finish EXIT
trap "exit 1" INT TERM HUP
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# The initramfs: busybox, salpo and the libraries it is linked with, at the
# paths ldd names.
root=$tmp/root
mkdir -p "$root"/bin "$root"/proc "$root"/sys "$root"/dev "$root"/root "$root"/tmp
chmod 1777 "$root/tmp"
cp /bin/busybox "$root/bin/"
for tool in sh mount sleep echo cat openvt setsid chvt kill stty pidof su chown stat rm; do
  ln -s busybox "$root/bin/$tool"
done
cp "$bin/salpo" "$root/bin/"
cp "$owner" "$root/bin/vt_owner"
for lib in $( (ldd "$bin/salpo"; ldd "$owner") 2>/dev/null | awk '$2 == "=>" && $3 ~ /^\// { print $3 } $1 ~ /^\// { print $1 }'); do
  mkdir -p "$root$(dirname "$lib")"
  cp -L "$lib" "$root$lib"
done
# ttyS0 carries the active console twice a second and what the commands
# print; ttyS1 brings commands from this script. "lock" starts the lock on
# tty1 as its controlling terminal, with the password abc, run by tty1's
# owner, a user without privilege.
mkdir -p "$root/etc"
printf 'root:x:0:0::/root:/bin/sh\nkayttaja:x:1000:1000::/:/bin/sh\n' > "$root/etc/passwd"
printf 'root:x:0:\nkayttaja:x:1000:\n' > "$root/etc/group"
cat > "$root/init" <<'INIT'
#!/bin/sh
mount -t proc proc /proc; mount -t sysfs sys /sys; mount -t devtmpfs dev /dev
export HOME=/ PATH=/bin LANG=C
lock() {
  chown 1000:1000 /dev/tty1
  # A desktop's variables change nothing on a text console.
  setsid -c su -s /bin/sh kayttaja -c 'DISPLAY=:0 WAYLAND_DISPLAY=wayland-0 salpo abc; echo "RC=$?" >&3' \
    < /dev/tty1 > /dev/tty1 2>&1 3> /dev/ttyS0 &
}
# The same with a live program that controls tty1's switching, which is
# ended (and puts automatic switching back) when the lock has ended.
owned_lock() {
  chown 1000:1000 /dev/tty1
  setsid -c su -s /bin/sh kayttaja -c 'rm -f /tmp/owned; vt_owner /tmp/owned & owner=$!
    while [ ! -e /tmp/owned ]; do sleep 0.1; done
    salpo abc 2>&3; echo "RC=$?" >&3; kill $owner' \
    < /dev/tty1 > /dev/tty1 2>&1 3> /dev/ttyS0 &
}
openvt -c 2 -- /bin/sh -c 'echo TAMA ON TTY2 > /dev/tty2; sleep 100000'
( while :; do echo "ACTIVE $(cat /sys/class/tty/tty0/active)" > /dev/ttyS0; sleep 0.5; done ) &
lock
stty -F /dev/ttyS1 clocal -echo
while read -r command; do eval "$command"; done < /dev/ttyS1 > /dev/ttyS0 2>&1
sleep 100000
INIT
chmod +x "$root/init"
(cd "$root" && find . | busybox cpio -o -H newc 2>/dev/null | gzip) > "$tmp/ir.gz"

: > "$tmp/serial.log"
qemu-system-x86_64 -accel tcg -m 512 -kernel "$kernel" -initrd "$tmp/ir.gz" \
  -append "console=ttyS0 quiet" -display none -vga std \
  -serial "file:$tmp/serial.log" \
  -chardev "socket,id=command,path=$tmp/command.sock,server=on,wait=off" -serial chardev:command \
  -monitor "unix:$tmp/monitor.sock,server=on,wait=off" \
  -daemonize -pidfile "$tmp/qemu.pid" || skip "QEMU could not start here"
qemu_pid=$(cat "$tmp/qemu.pid")

# One connection to the monitor and one to ttyS1 for the whole run, fed
# through fifos: QEMU drops what the machine has not yet read when a
# connection closes. The monitor's answers are appended to a file.
mkfifo "$tmp/monitor.in" "$tmp/command.in"
: > "$tmp/monitor.out"
socat UNIX-CONNECT:"$tmp/monitor.sock" - < "$tmp/monitor.in" >> "$tmp/monitor.out" &
monitor_pid=$!
socat -u - UNIX-CONNECT:"$tmp/command.sock" < "$tmp/command.in" &
command_pid=$!
exec 3> "$tmp/monitor.in" 4> "$tmp/command.in"
monitor() { echo "$*" >&3; }
keys() {  # QEMU's key names, a moment apart as a typist's
  for k in "$@"; do
    monitor "sendkey $k"
    sleep 0.3
  done
}
in_machine() { printf '%s\n' "$*" >&4; }

# Waits until the condition holds, trying every 0.2 s for at most s seconds.
wait_until() {  # seconds, command...
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.2
  done
}
serial() { tr -d '\r' < "$tmp/serial.log"; }
samples() { serial | grep -c '^ACTIVE ' || true; }
samples_from() { [ "$(samples)" -ge "$1" ]; }
in_serial() { serial | grep -qx "$1"; }
in_serial_times() { [ "$(serial | grep -cx "$1")" -ge "$2" ]; }  # line, how many times
active_is() { [ "$(serial | grep '^ACTIVE ' | tail -n 1)" = "ACTIVE $1" ]; }

# The text memory, 80 x 25 cells of a character and an attribute byte:
# the characters, in hex, two digits a cell, into $tmp/screen.hex.
screen_chars() {
  tr -d '\r' < "$tmp/monitor.out" | grep '^0*b8[0-9a-f]*: 0x' | cut -d: -f2 | tr -s ' ' '\n' |
    grep '^0x' | awk 'NR % 2 == 1 { printf "%s", substr($0, 3) }' > "$tmp/screen.hex"
  [ "$(wc -c < "$tmp/screen.hex")" -eq 4000 ]
}
screen_read() {
  : > "$tmp/monitor.out"
  monitor "xp /4000xb 0xb8000"
  wait_until 30 screen_chars
}
row() { cut -c $((($1 - 1) * 160 + 1))-$(($1 * 160)) "$tmp/screen.hex"; }  # 1-25
hex() { od -An -v -tx1 | tr -d ' \n'; }
unhex() { printf '%b' "$(sed 's/../\\x&/g')"; }
text() { LC_ALL=C fold -w 80 | iconv -f cp437 -t utf-8; echo; }  # code page 437 rows
screen_text() { unhex < "$tmp/screen.hex" | text; }
# The lock's screen is up, and so is its hold, taken before it draws.
lock_drawn() { screen_read && [ "$(row 1 | cut -c 1-4)" = c9cd ]; }
# Another lock on tty1, once the screen the last one left is cleared.
start_lock() {  # which
  in_machine "printf '\\033[H\\033[2J' > /dev/tty1; echo CLEARED $1"
  wait_until 30 in_serial "CLEARED $1" || fail "tty1 was not cleared for the $1 lock"
  in_machine lock
  wait_until 60 lock_drawn || fail "the $1 lock's screen did not come"
}

# Keys that must leave the console where it is: the six samples taken after
# them, three seconds of the machine's, all name tty1.
stays_on_tty1() {  # what was tried, keys...
  local what=$1 before
  shift
  before=$(samples)
  if [ "$#" -gt 0 ]; then keys "$@"; fi
  wait_until 30 samples_from $((before + 6)) || { fail "$what: no samples"; return; }
  local seen
  seen=$(serial | grep '^ACTIVE ' | sed -n "$((before + 1)),\$p" | sort -u | paste -sd,)
  [ "$seen" = "ACTIVE tty1" ] || fail "$what left the locked console: $seen"
}
switches() {  # what was tried: Alt+F2 reaches tty2, Alt+F1 comes back
  keys alt-f2
  wait_until 30 active_is tty2 || fail "$1: Alt+F2 did not reach tty2"
  keys alt-f1
  wait_until 30 active_is tty1 || fail "$1: Alt+F1 did not come back to tty1"
}

# About 15 s under TCG to the lock; a busy machine takes longer.
wait_until 180 in_serial "ACTIVE tty1" || { tail -n 20 "$tmp/serial.log"; fail "no boot"; exit 1; }
wait_until 120 lock_drawn || { screen_text || true; fail "the lock's screen did not come"; exit 1; }

monitor "screendump $cache/locked.ppm"
wait_until 30 test -s "$cache/locked.ppm" || fail "no screendump"
echo "The locked console (screendump: $cache/locked.ppm):"
screen_text

in_machine 'echo "LOCK BY $(stat -c %u /proc/$(pidof salpo))"'
wait_until 30 in_serial "LOCK BY 1000" || fail "the lock does not run as tty1's owner"
stays_on_tty1 "Alt+F2" alt-f2
stays_on_tty1 "Alt+Right" alt-right
in_machine "chvt 2 & echo CHVT"  # run by root, refused all the same
wait_until 30 in_serial CHVT || fail "chvt did not start"
stays_on_tty1 "chvt 2"

keys a b c ret
wait_until 30 in_serial "RC=0" || fail "the password did not open the lock"
# The rows the lock has drawn, "  oikein." behind the prompt: byte for byte
# those that the DOS program leaves in B800h.
iconv -f utf-8 -t cp437 "$src/tests/support/lock_screen.txt" |
  LC_ALL=C awk '{ printf "%-80s", $0 }' | hex > "$tmp/expected.hex"
if screen_read && [ "$(cut -c 1-3520 "$tmp/screen.hex")" = "$(cat "$tmp/expected.hex")" ]; then
  :
else
  fail "rows 1-22 of the text memory differ from the DOS screen's"
  diff <(unhex < "$tmp/expected.hex" | text) <(cut -c 1-3520 "$tmp/screen.hex" | unhex | text) || true
fi
switches "after the password"

start_lock second
stays_on_tty1 "Alt+F2 on the second lock" alt-f2
in_machine 'kill -TERM $(pidof salpo)'
wait_until 30 in_serial "RC=143" || fail "SIGTERM did not end the lock"
switches "after SIGTERM"

start_lock third
stays_on_tty1 "Alt+F2 on the third lock" alt-f2
in_machine 'kill -KILL $(pidof salpo)'
wait_until 30 in_serial "RC=137" || fail "SIGKILL did not end the lock"
# The kernel finds no one to ask and puts automatic switching back itself.
switches "after SIGKILL"

# Killed outright, and locked again before any switch: the new lock finds
# the dead one's mode, takes it over and holds.
start_lock fourth
in_machine 'kill -KILL $(pidof salpo)'
wait_until 30 in_serial_times "RC=137" 2 || fail "SIGKILL did not end the fourth lock"
start_lock fifth
stays_on_tty1 "Alt+F2 on a lock started after SIGKILL" alt-f2
stays_on_tty1 "Alt+Right on a lock started after SIGKILL" alt-right
keys a b c ret
wait_until 30 in_serial_times "RC=0" 2 || fail "the password did not open the fifth lock"
switches "after the lock that took a killed lock's mode over"

# The kernel's secure attention key, Alt+SysRq+K, kills every process on
# the console, the lock with it, and gives switching back: no program of a
# user's can stop that. With kernel.sysrq lacking the value 4 (keyboard
# control; Debian's 438 has it) the key does nothing and the lock holds.
in_machine 'echo "SYSRQ $(cat /proc/sys/kernel/sysrq)"'
wait_until 30 in_serial "SYSRQ 438" || fail "the kernel's sysrq setting is not Debian's 438"
in_machine 'echo 434 > /proc/sys/kernel/sysrq; echo SYSRQ SET'
wait_until 30 in_serial "SYSRQ SET" || fail "kernel.sysrq could not be set"
start_lock sixth
keys alt-sysrq-k
stays_on_tty1 "Alt+SysRq+K with kernel.sysrq=434"
in_machine 'pidof salpo >/dev/null && echo "SAK 434 LOCK LIVES"'
wait_until 30 in_serial "SAK 434 LOCK LIVES" || fail "Alt+SysRq+K ended the lock with kernel.sysrq=434"
keys a b c ret
wait_until 30 in_serial_times "RC=0" 3 || fail "the password did not open the lock after Alt+SysRq+K"
in_machine 'echo 438 > /proc/sys/kernel/sysrq; echo SYSRQ BACK'
wait_until 30 in_serial "SYSRQ BACK" || fail "kernel.sysrq could not be set back"
start_lock seventh
stays_on_tty1 "Alt+F2 on the seventh lock" alt-f2
keys alt-sysrq-k
in_machine 'sleep 2; pidof salpo >/dev/null || echo "SAK 438 LOCK GONE"'
wait_until 30 in_serial "SAK 438 LOCK GONE" || fail "Alt+SysRq+K left the lock running with kernel.sysrq=438"
switches "after Alt+SysRq+K"

# A live program switches tty1: nothing is locked, and the lock says why.
in_machine "printf '\\033[H\\033[2J' > /dev/tty1; owned_lock"
wait_until 60 in_serial "RC=5" || fail "the lock on a console that another program switches did not refuse"
serial | grep -q '^SALPO: konsolin vaihtoa ohjaa toinen ohjelma' ||
  fail "the refusal did not say why"

[ "$failed" -eq 0 ] && echo ok || { echo "The serial port's last lines:"; serial | tail -n 15; }
exit "$failed"
