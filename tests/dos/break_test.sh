#!/usr/bin/env bash
# The break keys while SALPO waits: a Ctrl-Break as a PC's BIOS gives it
# (int 1Bh raised, the key 0000h left in the buffer), which AJA makes at
# SALPO's first look at the keyboard since DOSBox 0.74 has none of its own
# (its Ctrl+Pause is Pause); then at a real (virtual) keyboard, DOSBox on an
# Xvfb display, xdotool presses Ctrl-C and types a, b and Enter. The
# setting's password is the values 3, 3 and "AB": SALPO unlocks only when
# the key 0000h came as the value 3 (not as 0 and 0) and Ctrl-C as 3. (No
# command-line word can hold a control byte.) SALPO must neither end nor
# draw anew at the keys, and must give the Ctrl-Break vector back (AJA ends
# with 252 otherwise). Skipped without Xvfb and xdotool.
. "$(dirname "$0")/common.sh"
if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  echo "SKIP: ${0##*/}: needs Xvfb and xdotool (apt-get install xvfb xdotool)"
  exit 77
fi
xvfb=
cleanup() {
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  [ -n "${KEEP:-}" ] || rm -rf "$tmp"
}
cp "$bin/SALPO.EXE" "$bin/tests/AJA.EXE" "$tmp/"
salt=$(openssl rand -hex 16)
hash=$(openssl kdf -keylen 32 -kdfopt digest:SHA256 -kdfopt hexpass:03034142 -kdfopt "hexsalt:$salt" \
  -kdfopt iter:200 PBKDF2 | tr -d ':' | tr A-F a-f)
printf '$pbkdf2-sha256$200$%s$%s\r\n' "$salt" "$hash" > "$tmp/SALASANA"
printf '@echo off\r\nAJA W:BRK.LOG P: C:\\SALPO.EXE\r\nif errorlevel 1 goto bad\r\necho ok> RC.TXT\r\ngoto end\r\n:bad\r\necho bad> RC.TXT\r\n:end\r\n' > "$tmp/RUN.BAT"

# The X server picks a free display itself and names it once it is ready.
mkfifo "$tmp/display"
Xvfb -displayfd 3 -ac 3>"$tmp/display" >/dev/null 2>&1 &
xvfb=$!
read -r -t 30 number < "$tmp/display" || { fail "Xvfb named no display"; finish; }
export DISPLAY=:$number
# The display answers a client before DOSBox is started on it.
for _ in $(seq 100); do
  xdotool getdisplaygeometry >/dev/null 2>&1 && break
  kill -0 "$xvfb" 2>/dev/null || { fail "Xvfb ended after naming display :$number"; finish; }
  sleep 0.1
done
log=$tmp/dosbox.log
start_dosbox() {
  DOSBOX_VIDEO=x11 DOSBOX_TIMEOUT=60 DOSBOX_LOG=$log "$src/tests/dos/dosbox-run.sh" "$tmp" RUN.BAT &
  runner=$!
}
start_dosbox
started=1
# Waits (at most 30 s) until DOSBox's window title says what it shows.
window=
title_says() {
  for _ in $(seq 300); do
    [ -n "$window" ] || window=$(xdotool search --name DOSBox 2>/dev/null | head -1) || true
    [ -n "$window" ] && xdotool getwindowname "$window" 2>/dev/null | grep -q "$1" && return 0
    if ! kill -0 "$runner" 2>/dev/null; then
      # DOSBox that could not open the display ran nothing of ours: it is
      # started once more. Any other end is a failure, with what DOSBox said.
      if [ "$started" -eq 1 ] && grep -q "Can't init SDL" "$log" 2>/dev/null; then
        echo "DOSBox could not open display :$number ($(grep "Can't init SDL" "$log")); once more"
        started=2 window=
        start_dosbox
        continue
      fi
      fail "DOSBox ended before its title said \"$1\": $(tr -s '\r\n' ' ' < "$log" 2>/dev/null)"
      finish
    fi
    sleep 0.1
  done
  fail "DOSBox's title never said \"$1\": $(xdotool getwindowname "$window" 2>/dev/null)"
  finish
}
# DOSBox names the program it runs in its title: the keys go in once SALPO
# runs, in order (the BIOS keeps them until SALPO reads them).
title_says "Program: *SALPO"
xdotool windowfocus --sync "$window"
xdotool key ctrl+c
xdotool type --delay 80 ab
xdotool key Return
wait "$runner"
[ "$(tr -d '\r\n ' < "$tmp/RC.TXT" 2>/dev/null)" = ok ] ||
  fail "SALPO did not unlock with 0 at the values 3 (Ctrl-Break), 3 (Ctrl-C), A, B"
[ "$(grep clear "$tmp/BRK.LOG" | tr -cd 0-9)" = 1 ] || fail "drawings: $(grep clear "$tmp/BRK.LOG")"
finish
