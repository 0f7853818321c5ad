#!/usr/bin/env bash
# The break keys typed at a real (virtual) keyboard while SALPO waits:
# DOSBox runs on an Xvfb display and xdotool presses Ctrl-C and Ctrl-Break,
# then Enter, which make one wrong attempt (the values 3 and 3) and a
# redraw; then the password unlocks. SALPO must neither end nor show
# anything at the keys, and must give the Ctrl-Break vector back (AJA ends
# with 252 otherwise). Skipped without Xvfb and xdotool.
. "$(dirname "$0")/common.sh"
if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  echo "skipped: needs Xvfb and xdotool"
  exit 0
fi
display=:$((90 + RANDOM % 100))
xvfb=
cleanup() {
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$tmp"
}
cp "$bin/SALPO.EXE" "$bin/tests/AJA.EXE" "$tmp/"
printf '@echo off\r\nAJA W:BRK.LOG C:\\SALPO.EXE ab\r\nif errorlevel 1 goto bad\r\necho ok> RC.TXT\r\ngoto end\r\n:bad\r\necho bad> RC.TXT\r\n:end\r\n' > "$tmp/RUN.BAT"

Xvfb "$display" -ac >/dev/null 2>&1 &
xvfb=$!
sleep 2
export DISPLAY=$display
DOSBOX_VIDEO=x11 DOSBOX_TIMEOUT=40 "$src/tests/dos/dosbox-run.sh" "$tmp" RUN.BAT &
runner=$!
window=
for _ in $(seq 1 50); do
  window=$(xdotool search --name DOSBox 2>/dev/null | head -1) && [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || { fail "no DOSBox window"; finish; }
xdotool windowfocus --sync "$window"
sleep 2
xdotool key ctrl+c
sleep 0.5
xdotool key ctrl+Pause
sleep 0.5
xdotool key Return
sleep 0.5
xdotool type --delay 80 ab
xdotool key Return
wait "$runner"
[ "$(tr -d '\r\n ' < "$tmp/RC.TXT" 2>/dev/null)" = ok ] || fail "SALPO did not end with 0 after the break keys"
[ "$(grep clear "$tmp/BRK.LOG" | tr -cd 0-9)" = 2 ] || fail "drawings: $(grep clear "$tmp/BRK.LOG")"
finish
