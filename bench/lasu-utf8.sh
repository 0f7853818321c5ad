#!/usr/bin/env bash
# How fast lasu-utf8 prints a UTF-8 text into a regular file, beside
#   iconv -f UTF-8 -t ROMAN8//TRANSLIT
# which does the conversion alone (no CR before LF, no check before
# printing): a file named on the command line (read twice: checked, then
# printed), the same file as standard input, and a pipe (printed once,
# from the buffer). Two texts of MIB MiB each: Finnish prose as people
# write it (doc/kaytto.txt over and over), and a dense one with a Finnish
# or typographic character in every word. The median of RUNS runs.
#   bench/lasu-utf8.sh [path/to/lasu-utf8]       RUNS=5 MIB=128 by default
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/lasu-utf8}
runs=${RUNS:-5}
mib=${MIB:-128}
[ -x "$program" ] || ./build.sh
program=$(realpath "$program")
prose=$(realpath doc/kaytto.txt)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Doubles the file up to the size, cut at a line's end.
grow() {  # file
  while [ "$(stat -c %s "$1")" -lt $((mib * 1024 * 1024)) ]; do
    cat "$1" "$1" > twice && mv twice "$1"
  done
  head -c $((mib * 1024 * 1024)) "$1" | sed '$d' > cut && mv cut "$1"
}
cp "$prose" prose.txt
grow prose.txt
{
  for i in $(seq 1 200); do
    printf 'Hyv\303\244\303\244 p\303\244iv\303\244\303\244, \303\226ljy ja \303\205bo %d \342\200\223 ' "$i"
    printf '\342\200\234k\303\244ytt\303\244j\303\244n\342\200\235 tiedosto \303\244\303\244ni\303\266t caf\303\251 5 \342\202\254 \303\237\n'
  done
} > dense.txt
grow dense.txt

now() { date +%s.%N; }
calc() { awk "BEGIN { print $1 }"; }
median() { tr ' ' '\n' | grep . | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

slower=0
for text in prose dense; do
  declare -A times=()
  for r in $(seq 1 "$runs"); do
    for way in file stdin pipe iconv; do
      rm -f output
      t0=$(now)
      case $way in
        file) "$program" $text.txt > output ;;
        stdin) "$program" < $text.txt > output ;;
        pipe) cat $text.txt | "$program" > output ;;
        iconv) iconv -f UTF-8 -t ROMAN8//TRANSLIT $text.txt > output ;;
      esac
      t1=$(now)
      times[$way]+="$(calc "$t1 - $t0") "
    done
  done
  bytes=$(stat -c %s $text.txt)
  echo "$text: $((bytes / 1048576)) MiB of UTF-8 to a regular file, median of $runs runs"
  base=$(echo "${times[iconv]}" | median)
  for way in file stdin pipe iconv; do
    t=$(echo "${times[$way]}" | median)
    printf '  %-6s %7.3f s %8.1f MB/s   %5.2f x iconv\n' "$way" "$t" \
      "$(calc "$bytes / $t / 1000000")" "$(calc "$t / $base")"
    if [ "$way" != iconv ] && awk "BEGIN { exit !($t > $base) }"; then slower=1; fi
  done
done
if [ "$slower" -ne 0 ]; then
  echo "lasu-utf8 was slower than iconv"
  exit 1
fi
echo "lasu-utf8 was at least as fast as iconv in every way"
