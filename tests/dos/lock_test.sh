#!/usr/bin/env bash
# SALPO in DOSBox, with its keys put into the BIOS keyboard buffer by AJA
# and the screen read back from its memory by RUUTU: the 22 rows byte for
# byte, a redraw after every wrong attempt (break keys and function keys
# only add values), the right password with a typed as the key 0084h, the
# shipped setting, the setting that SALPOAS writes, and a broken own setting
# or two words, which lock nothing rather than fall back to the shipped
# password; an own setting in upper-case hex ending in Ctrl-Z, as copy con
# leaves it; and SALPOAS's help, version and file header, in DOS's words.
. "$(dirname "$0")/common.sh"
mkdir -p "$tmp/TYO"
cp "$bin/SALPO.EXE" "$bin/SALPOAS.EXE" "$bin/SALASANA" "$tmp/TYO/"
cp "$bin/tests/AJA.EXE" "$bin/tests/RUUTU.EXE" "$tmp/"
shipped=$(grep -a '^\$' "$bin/SALASANA" | tr -d '\r')
printf '%s\r\n\032' "$(printf '%s' "$shipped" | awk -F'$' '{ print "$" $2 "$" $3 "$" toupper($4) "$" toupper($5) }')" \
  > "$tmp/TYO/SALASANA.UPP"
rc_batch

# Keys: x Enter; Ctrl-C Enter; the Ctrl-Break key (0000h) Enter; F1 Enter;
# then p, a-umlaut twice (0084h) and Enter for the password "PÄÄ" given in
# lower case on the command line: five drawings in all.
{
  printf '@echo off\r\n'
  printf 'AJA W:ARG.LOG K:2D78 K:1C0D K:2E03 K:1C0D K:0000 K:1C0D K:3B00 K:1C0D K:1970 K:0084 K:0084 K:1C0D C:\\TYO\\SALPO.EXE p\204\204 > SALPO.OUT\r\n'
  printf 'call RC argument 0 1\r\n'
  printf 'RUUTU > RUUTU.BIN\r\n'
  printf 'AJA W:OWN.LOG K:1177 K:186F K:2064 K:2166 K:1265 K:316E K:0433 K:1C0D C:\\TYO\\SALPO.EXE\r\n'
  printf 'call RC shipped 0 1\r\n'
  printf 'AJA W:TWO.LOG C:\\TYO\\SALPO.EXE a b\r\n'
  printf 'call RC twowords 4 5\r\n'
  # SALPOAS asks below what is on the screen: under two lines, and on the
  # last row, where each question scrolls the screen up.
  printf 'cls\r\necho EKA\r\necho TOKA\r\n'
  printf 'AJA K:1675 K:1675 K:1C0D K:1675 K:1675 K:1C0D C:\\TYO\\SALPOAS.EXE > ASETUS.OUT\r\n'
  printf 'call RC companion 0 1\r\n'
  printf 'RUUTU > ASETUS.BIN\r\n'
  printf 'cls\r\n'
  for i in $(seq 1 30); do printf 'echo RIVI %s\r\n' "$i"; done
  printf 'AJA K:1675 K:1675 K:1C0D K:1675 K:1675 K:1C0D C:\\TYO\\SALPOAS.EXE > ASETUS.OUT\r\n'
  printf 'RUUTU > ASETUS2.BIN\r\n'
  printf 'AJA W:NEW.LOG K:1177 K:186F K:2064 K:2166 K:1265 K:316E K:0433 K:1C0D K:1655 K:1655 K:1C0D C:\\TYO\\SALPO.EXE\r\n'
  printf 'call RC ownsetting 0 1\r\n'
  printf 'copy C:\\TYO\\SALASANA.OMA C:\\OMA.TXT > NUL\r\n'
  printf 'copy C:\\TYO\\SALPO.EXE C:\\TYO\\SALASANA.OMA > NUL\r\n'
  printf 'AJA C:\\TYO\\SALPO.EXE\r\n'
  printf 'call RC brokensetting 2 3\r\n'
  printf 'copy C:\\TYO\\SALASANA.UPP C:\\TYO\\SALASANA.OMA > NUL\r\n'
  printf 'AJA W:UPP.LOG K:1177 K:186F K:2064 K:2166 K:1265 K:316E K:0433 K:1C0D C:\\TYO\\SALPO.EXE\r\n'
  printf 'call RC ctrlzsetting 0 1\r\n'
  printf 'C:\\TYO\\SALPOAS.EXE /? > HELP.OUT\r\n'
  printf 'C:\\TYO\\SALPOAS.EXE --version > VERSION.OUT\r\n'
  printf 'call RC companionhelp 0 1\r\n'
  printf 'AJA M:07 K:1970 K:0084 K:0084 K:1C0D C:\\TYO\\SALPO.EXE p\204\204\r\n'
  printf 'call RC monochrome 0 1\r\n'
  printf 'RUUTU > MONO.BIN\r\n'
} > "$tmp/RUN.BAT"
"$src/tests/dos/dosbox-run.sh" "$tmp" RUN.BAT

[ -f "$tmp/RC.TXT" ] || { echo "FAIL: the batch did not run"; exit 1; }
for name in argument shipped twowords companion ownsetting brokensetting ctrlzsetting companionhelp monochrome; do
  grep -q "^$name ok" "$tmp/RC.TXT" || fail "exit code of $name: $(grep "^$name" "$tmp/RC.TXT" || echo none)"
done
clears() { grep clear "$tmp/$1" | tr -cd 0-9; }
[ "$(clears ARG.LOG)" = 5 ] || fail "drawings with four wrong attempts: $(clears ARG.LOG)"
[ "$(clears OWN.LOG)" = 1 ] || fail "drawings with the shipped password: $(clears OWN.LOG)"
[ "$(clears TWO.LOG)" = 0 ] || fail "two words drew the lock screen: $(clears TWO.LOG)"
[ "$(clears NEW.LOG)" = 2 ] || fail "the shipped password still opens after SALPOAS: $(clears NEW.LOG)"
[ "$(clears UPP.LOG)" = 1 ] || fail "upper-case hex and Ctrl-Z: $(clears UPP.LOG) drawings"
for line in 'SALPOAS [/? | --help | --version]' 'SALASANA.OMA ohjelman omaan hakemistoon.' '  /?         n' \
  'tietoja: LUEMINUT.TXT'; do
  grep -aqF -- "$line" "$tmp/HELP.OUT" || fail "no help line $line: $(cat "$tmp/HELP.OUT")"
done
grep -aqE 'XDG|[.]config|man salpo|salpo-asetus' "$tmp/HELP.OUT" && fail "a Linux name in SALPOAS's help"
# DOS's own words: the keyboard, not a terminal; its own name in its
# version and in the file it writes.
grep -aqF $'kysyy sen n\x84pp\x84imist\x94lt\x84 kahdesti' "$tmp/HELP.OUT" || fail "help does not say the keyboard"
grep -aqF $'p\x84\x84tteelt' "$tmp/HELP.OUT" && fail "help speaks of a terminal"
[ "$(tr -d '\r' < "$tmp/VERSION.OUT")" = "SALPOAS (SALPO) 1.11" ] || fail "--version: $(cat "$tmp/VERSION.OUT")"
[ "$(head -1 "$tmp/OMA.TXT" | tr -d '\r')" = "# SALPO: salasanan tiiviste (SALPOAS)" ] ||
  fail "SALASANA.OMA headed $(head -1 "$tmp/OMA.TXT")"
[ ! -s "$tmp/SALPO.OUT" ] || fail "SALPO wrote to standard output"

# The screen: 22 rows of 70 characters, the rest blank, every cell in the
# colour found at the start (DOSBox's 07h); "  oikein." at column 34 of row
# 21; the cursor at column 1 of row 23.
# The rows are those the lock draws on every system (the Linux console's
# test reads the same ones); below them three blank rows.
{ cat "$src/tests/support/lock_screen.txt"; printf '\n\n\n'; } > "$tmp/expected.utf8"
# Code page 437 is one byte a character: each row padded to 80 bytes.
iconv -f utf-8 -t cp437 "$tmp/expected.utf8" | LC_ALL=C awk '{ printf "%-80s", $0 }' > "$tmp/expected.bin"
LC_ALL=C od -An -v -tu1 -w1 "$tmp/RUUTU.BIN" > "$tmp/cells"
same_screen() {  # screen dump: its characters are the lock screen's
  LC_ALL=C od -An -v -tu1 -w1 -N4000 "$tmp/$1" | LC_ALL=C awk 'NR % 2 == 1 { printf "%c", $1 }' > "$tmp/chars.bin"
  cmp -s "$tmp/expected.bin" "$tmp/chars.bin" && return 0
  fail "the lock screen differs in $1"
  diff <(LC_ALL=C fold -w 80 "$tmp/expected.bin" | iconv -f cp437 -t utf-8) <(LC_ALL=C fold -w 80 "$tmp/chars.bin" | iconv -f cp437 -t utf-8) || true
}
same_screen RUUTU.BIN
# In the monochrome text mode it draws there (screen memory at B000h).
same_screen MONO.BIN
[ "$(od -An -tu1 -j4002 -N1 "$tmp/MONO.BIN" | tr -d ' ')" = 7 ] || fail "monochrome mode not kept"
[ "$(awk 'NR <= 4000 && NR % 2 == 0' "$tmp/cells" | sort -u | tr -d ' ')" = 7 ] || fail "cells not all in colour 07h"
[ "$(awk 'NR == 4001 || NR == 4002' "$tmp/cells" | tr -d ' ' | paste -sd,)" = 0,22 ] || fail "cursor not at column 1, row 23"

# SALPOAS's setting: the format of the shipped one, and the hash of UU with
# its own salt and rounds.
own=$tmp/OMA.TXT
line=$(grep -a '^\$pbkdf2-sha256\$' "$own" | tr -d '\r') || fail "no setting line in SALASANA.OMA"
IFS='$' read -r _ _ rounds salt hash <<< "$line"
expected=$(openssl kdf -keylen 32 -kdfopt digest:SHA256 -kdfopt pass:UU -kdfopt "hexsalt:$salt" \
  -kdfopt "iter:$rounds" PBKDF2 | tr -d ':' | tr A-F a-f)
[ "$hash" = "$expected" ] && [ "$rounds" = 200 ] || fail "SALASANA.OMA: $line"
[ "$(grep -c $'\r$' "$own")" -eq "$(wc -l < "$own")" ] || fail "SALASANA.OMA lines without CR LF"
grep -aq 'SALASANA.OMA' "$tmp/ASETUS.OUT" || fail "SALPOAS did not say where: $(cat "$tmp/ASETUS.OUT")"
# SALPOAS's rows: its questions at the cursor, the screen above them kept.
rows() {  # screen dump: its 25 rows as text, each cut at its last non-blank
  LC_ALL=C od -An -v -tu1 -w1 -N4000 "$tmp/$1" | LC_ALL=C awk 'NR % 2 == 1 { printf "%c", $1 }' |
    fold -w 80 | sed 's/ *$//'
}
expected=$(printf '%s\n' EKA TOKA "Uusi salasana SALPOlle:" "Sama salasana uudelleen:"; for _ in $(seq 5 25); do echo; done)
[ "$(rows ASETUS.BIN)" = "$expected" ] || fail "SALPOAS under two lines: $(rows ASETUS.BIN | head -5 | paste -sd'|')"
expected=$(for i in $(seq 9 30); do echo "RIVI $i"; done; printf '%s\n' "Uusi salasana SALPOlle:" "Sama salasana uudelleen:" "")
[ "$(rows ASETUS2.BIN)" = "$expected" ] || fail "SALPOAS on the last row: $(rows ASETUS2.BIN | tail -4 | paste -sd'|')"
[ "$(od -An -tu1 -j4000 -N2 "$tmp/ASETUS2.BIN" | tr -s ' ')" = " 0 24" ] || fail "SALPOAS left the cursor elsewhere than row 25"
finish
