#!/usr/bin/env bash
# Two measurements of the DOS programs in DOSBox at its default speed
# (cycles=auto, the 386 of 3,000 cycles a millisecond that real-mode
# programs get):
# - the host processor time DOSBox takes while SALPO waits for a key, over
#   SECONDS seconds, against DOSBox idling at its own PAUSE prompt;
# - the time one check of the password setting takes: ten PBKDF2-SHA256
#   checks of ROUNDS rounds timed by the BIOS clock (18.2 ticks a second).
#
# Usage: bench/dos.sh [BUILD-DIR]   (default build-dos of this tree)
# Environment: SECONDS_IDLE=10, ROUNDS=200, CYCLES=auto (of the idle runs)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$root/build-dos}" && pwd)
seconds=${SECONDS_IDLE:-10}
rounds=${ROUNDS:-200}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$bin/SALPO.EXE" "$bin/tests/SHA.EXE" "$tmp/"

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
