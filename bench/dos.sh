#!/usr/bin/env bash
# Three measurements of the DOS programs in DOSBox at its default speed
# (cycles=auto, the 386 of 3,000 cycles a millisecond that real-mode
# programs get):
# - the host processor time DOSBox takes while SALPO waits for a key, over
#   SECONDS seconds, against DOSBox idling at its own PAUSE prompt;
# - the time one check of the password setting takes: ten PBKDF2-SHA256
#   checks of ROUNDS rounds timed by the BIOS clock (18.2 ticks a second);
# - the time one report of KATSAUS takes at DOSBox's default speed held
#   fixed (cycles=fixed 3000, so that emulated time is the same from run to
#   run), to a file: REPORTS reports with the example's three environment
#   entries and as many with 60, timed by the BIOS clock, less as many
#   starts of a program that does nothing; and the cost of each entry more.
#
# Usage: bench/dos.sh [BUILD-DIR]   (default build-dos of this tree)
# Environment: SECONDS_IDLE=10, ROUNDS=200, CYCLES=auto (of the idle runs),
# REPORTS=200, ONLY=report (just the report's times)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$root/build-dos}" && pwd)
seconds=${SECONDS_IDLE:-10}
rounds=${ROUNDS:-200}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$bin/SALPO.EXE" "$bin/tests/SHA.EXE" "$tmp/"

# The report: AJA starts it REPORTS times and writes the ticks taken.
reports=${REPORTS:-200}
mkdir "$tmp/TYO"
cp "$bin/KATSAUS.EXE" "$tmp/TYO/"
cp "$bin/tests/AJA.EXE" "$tmp/"
printf '\303' > "$tmp/NOP.COM"  # ret: back to the PSP's int 20h
{
  printf '@echo off\r\nset PATH=C:\\DOS;C:\\TYO\r\nset PROMPT=$P$G\r\ncd \\TYO\r\n'
  printf 'C:\\AJA N:%s T:C:\\NOP.T C:\\NOP.COM\r\n' "$reports"
  printf 'C:\\AJA N:%s T:C:\\K3.T C:\\TYO\\KATSAUS.EXE > C:\\K3.TXT\r\n' "$reports"
  printf 'C:\\AJA N:%s V:57 T:C:\\K60.T C:\\TYO\\KATSAUS.EXE > C:\\K60.TXT\r\n' "$reports"
} > "$tmp/KATSAUS.BAT"
DOSBOX_TIMEOUT=300 "$root/tests/dos/dosbox-run.sh" "$tmp" KATSAUS.BAT "fixed 3000"
ms() { awk -v t="$(tr -cd 0-9 < "$tmp/$1")" -v n="$reports" 'BEGIN { printf "%.2f", t / 18.2065 * 1000 / n }'; }
entries=$(( $(grep -ac "Muuttuja " "$tmp/K60.TXT") / reports ))
nop=$(ms NOP.T) k3=$(ms K3.T) k60=$(ms K60.T)
echo "A start of a program that does nothing: $nop ms (cycles=fixed 3000, $reports runs)"
echo "One report, 3 entries:  $(awk -v a="$k3" -v b="$nop" 'BEGIN { printf "%.2f", a - b }') ms"
echo "One report, $entries entries: $(awk -v a="$k60" -v b="$nop" 'BEGIN { printf "%.2f", a - b }') ms," \
  "$(awk -v a="$k60" -v b="$k3" -v n="$entries" 'BEGIN { printf "%.3f", (a - b) / (n - 3) }') ms an entry more"
[ "${ONLY:-}" != report ] || exit 0

# The processor time (user + system, in clock ticks) of one DOSBox run that
# the time limit ends.
cpu_of() {  # batch
  DOSBOX_TIMEOUT=$seconds "$root/tests/dos/dosbox-run.sh" "$tmp" "$1" "${CYCLES:-auto}" 2>/dev/null &
  local runner=$!
  sleep 1
  local pid
  pid=$(pgrep -n -x dosbox) || { wait "$runner"; echo 0; return; }
  local before after
  before=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
  sleep $((seconds - 3))
  after=$(awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null || echo "$before")
  wait "$runner" || true
  echo $(( (after - before) * 100 / $(getconf CLK_TCK) / (seconds - 3) ))
}

printf '@echo off\r\nSALPO X\r\n' > "$tmp/SALPO.BAT"
printf '@echo off\r\npause\r\n' > "$tmp/PAUSE.BAT"
echo "DOSBox at its PAUSE prompt: $(cpu_of PAUSE.BAT) % of a host core"
echo "DOSBox with SALPO waiting:  $(cpu_of SALPO.BAT) % of a host core"

printf '@echo off\r\nSHA T WODFEN3 00112233445566778899aabbccddeeff %s > T.TXT\r\n' "$rounds" > "$tmp/SHA.BAT"
DOSBOX_TIMEOUT=120 "$root/tests/dos/dosbox-run.sh" "$tmp" SHA.BAT auto
ticks=$(tr -cd 0-9 < "$tmp/T.TXT")
echo "One check of $rounds rounds: $(awk -v t="$ticks" 'BEGIN { printf "%.2f", t / 18.2065 / 10 }') s"
