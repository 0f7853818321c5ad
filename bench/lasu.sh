#!/usr/bin/env bash
# How fast LASU filters a 128 MiB text-like file into a regular file, beside
# dd bs=128 (the same 128-byte requests with no work between them), GNU tr
# with the same mapping, and iconv from CP437 to UTF-8; the median of RUNS
# runs of each. Then LASU's own work in instructions per byte (valgrind's
# callgrind) on a smaller file.
#   bench/lasu.sh [path/to/lasu]       RUNS=5 MIB=128 by default
set -euo pipefail
cd "$(dirname "$0")/.."
lasu=${1:-build/lasu}
runs=${RUNS:-5}
mib=${MIB:-128}
[ -x "$lasu" ] || ./build.sh
lasu=$(realpath "$lasu")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# A page of Finnish text in code page 437 with box lines and tabs, but no
# byte 26, doubled up to the size.
{
  for i in $(seq 1 40); do
    printf 'Rivi %d:\tT\204m\204 on p\224yt\204kirjan teksti\204, \206landin \216iti ja \231ljy.\r\n' "$i"
    printf '\263 %05d \263 tulostus kirjoittimelle \272 \304\304\304\304\315\315\315\315 \332\277\300\331 \361 \370 \376\r\n' "$((i * 37))"
  done
} > page
cp page input
while [ "$(stat -c %s input)" -lt $((mib * 1024 * 1024)) ]; do
  cat input input > twice && mv twice input
done
truncate -s $((mib * 1024 * 1024)) input
bytes=$(stat -c %s input)

# tr's sets: every byte from 128 up, and what LASU makes of each.
high=$(for b in $(seq 128 255); do printf '\\%03o' "$b"; done)
mapped=$(printf "$high" | "$lasu" | od -An -vto1 | tr -s ' \n' ' ' | sed 's/ *$//; s/ \([0-7]*\)/\\\1/g')

now() { date +%s.%N; }
calc() { awk "BEGIN { print $1 }"; }
median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

declare -A times
for r in $(seq 1 "$runs"); do
  for tool in dd lasu tr iconv; do
    rm -f output
    t0=$(now)
    case $tool in
      dd) dd if=input of=output bs=128 status=none ;;
      lasu) "$lasu" < input > output ;;
      tr) LC_ALL=C tr "$high" "$mapped" < input > output ;;
      iconv) iconv -f CP437 -t UTF-8 < input > output ;;
    esac
    t1=$(now)
    times[$tool]+="$(calc "$t1 - $t0") "
    [ "$tool" = lasu ] && mv output lasu.out
    [ "$tool" = tr ] && { cmp -s output lasu.out || { echo "tr and lasu differ" >&2; exit 1; }; }
  done
done

echo "$((bytes / 1048576)) MiB to a regular file, median of $runs runs"
dd_time=$(echo "${times[dd]}" | tr ' ' '\n' | grep . | median)
for tool in dd lasu tr iconv; do
  t=$(echo "${times[$tool]}" | tr ' ' '\n' | grep . | median)
  printf '%-6s %7.3f s %8.1f MB/s   %5.2f x dd bs=128\n' "$tool" "$t" \
    "$(calc "$bytes / $t / 1000000")" "$(calc "$t / $dd_time")"
done

if command -v valgrind >/dev/null; then
  head -c $((16 * 1024 * 1024)) input > small
  valgrind --tool=callgrind --callgrind-out-file=callgrind.out "$lasu" < small > small.out 2> callgrind.log
  refs=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' callgrind.log)
  printf 'lasu   %.2f instructions per byte in user space (callgrind, 16 MiB)\n' \
    "$(calc "$refs / $(stat -c %s small)")"
fi
