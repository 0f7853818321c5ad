#!/usr/bin/env bash
# What the lock leaves in a PC's memory, read in DOSBox once it has ended:
# AJA dumps the BIOS data area (with its keyboard ring) and the memory the
# program had and freed. Neither SALPO nor SALPOAS may leave the password
# there in any form: the command line's word as given, its normalised form,
# or the typed keys as the BIOS ring holds them (character and scan code).
# The program's own texts must be there, or the dump missed it.
. "$(dirname "$0")/common.sh"
mkdir -p "$tmp/TYO"
cp "$bin/SALPO.EXE" "$bin/SALPOAS.EXE" "$bin/SALASANA" "$tmp/TYO/"
cp "$bin/tests/AJA.EXE" "$tmp/"
kissa='K:256B K:1769 K:1F73 K:1F73 K:1E61 K:0837 K:1C0D'    # kissa7 Enter
upper='K:254B K:1749 K:1F53 K:1F53 K:1E41 K:0837 K:1C0D'    # KISSA7 Enter
kis7='K:256B K:1769 K:1F73 K:0837 K:1C0D'  # kis7 Enter
shipped='K:1177 K:186F K:2064 K:2166 K:1265 K:316E K:0433 K:1C0D'  # wodfen3 Enter
{
  printf '@echo off\r\n'
  # A wrong attempt first, so that the comparison has run on both.
  printf 'AJA D:WORD.BIN K:1E61 K:1C0D %s C:\\TYO\\SALPO.EXE kissa7\r\n' "$upper"
  printf 'AJA D:SHIPPED.BIN %s C:\\TYO\\SALPO.EXE\r\n' "$shipped"
  # (A command line holds at most 126 characters: a shorter password.)
  printf 'AJA D:ASETUS.BIN %s %s C:\\TYO\\SALPOAS.EXE\r\n' "$kis7" "$kis7"
} > "$tmp/RUN.BAT"
"$src/tests/dos/dosbox-run.sh" "$tmp" RUN.BAT

check() {  # dump, program's text, passwords...
  local name=$1 dump=$tmp/$1 text=$2 word
  shift 2
  [ -s "$dump" ] || { fail "$name: no dump"; return; }
  LC_ALL=C grep -aqF "$text" "$dump" || fail "$name: the program is not in the dump"
  for word in "$@"; do
    if LC_ALL=C grep -aqiF "$word" "$dump"; then fail "$name: $word left in memory"; fi
    # The keys as the BIOS ring holds them: each character, then its scan code.
    if LC_ALL=C grep -aqiP "$(printf '%s' "$word" | sed 's/./&[\\x00-\\xff]/g')" "$dump"; then
      fail "$name: the typed $word left in memory"
    fi
  done
}
check WORD.BIN '  oikein.' kissa7
check SHIPPED.BIN '  oikein.' wodfen3
check ASETUS.BIN 'Sama salasana uudelleen' kis7
finish
