#!/usr/bin/env bash
# KATSAUS and LASU in DOSBox, all cases in one start: the report byte for
# byte on a drive C: of 16,328 clusters of 2 KB with 6,028 free, on Friday
# 5 July 1991 at 9.05.07, the error stop on a standard output that refuses
# writes or meets a critical error (152: not ready, 159: out of paper, with
# no question asked), LASU's bytes, requests and exit codes.
. "$(dirname "$0")/common.sh"
mkdir -p "$tmp/TYO" "$tmp/DOS"
cp "$bin/KATSAUS.EXE" "$bin/LASU.EXE" "$tmp/TYO/"
cp "$bin/tests/AJA.EXE" "$bin/tests/RUUTU.EXE" "$tmp/"
: > "$tmp/RO.TXT"

# The input over every byte but 26 (which ends the input), then 26 and more.
printf "$(for b in $(seq 0 255); do [ "$b" -ne 26 ] && printf '\\%03o' "$b"; done)" > "$tmp/KAIKKI.BIN"
printf 'AB\032CD' > "$tmp/CTRLZ.BIN"
head -c 300 /dev/zero | tr '\0' 'x' > "$tmp/X300.BIN"
printf 'T\204\r\n' > "$tmp/LYHYT.BIN"

# RC NAME LOW [HIGH]: notes whether the exit code was LOW (below HIGH).
rc_batch
cat > "$tmp/RUN.BAT" <<'BAT'
@echo off
set PATH=C:\DOS;C:\TYO
set PROMPT=$P$G
cd \TYO
KATSAUS > C:\RAPORTTI.TXT
call C:\RC katsaus 0 1
C:\AJA W:C:\KCON.LOG C:\TYO\KATSAUS.EXE > CON
C:\AJA W:C:\KFILE.LOG C:\TYO\KATSAUS.EXE > C:\RAPORTT2.TXT
C:\AJA R:C:\RO.TXT W:C:\REFUSED.LOG C:\TYO\KATSAUS.EXE
call C:\RC refused 5 6
C:\AJA E: C:\TYO\KATSAUS.EXE > C:\CRIT.TXT
call C:\RC critical 152 153
C:\AJA E: C:\TYO\LASU.EXE < C:\X300.BIN > C:\CRIT.OUT
call C:\RC lasucritical 152 153
C:\AJA E:09 C:\TYO\KATSAUS.EXE > C:\CRIT9.TXT
call C:\RC paper 159 160
C:\AJA E:09 C:\TYO\LASU.EXE < C:\X300.BIN > C:\CRIT9.OUT
call C:\RC lasupaper 159 160
C:\AJA M:13 C:\TYO\KATSAUS.EXE > C:\M13.TXT
C:\RUUTU > C:\M13.BIN
C:\AJA M:01 C:\TYO\KATSAUS.EXE > C:\M01.TXT
C:\AJA M:50 C:\TYO\KATSAUS.EXE > C:\M50.TXT
C:\AJA M:03 C:\TYO\KATSAUS.EXE > C:\M03.TXT
cd \
LASU < KAIKKI.BIN > KAIKKI.OUT
call RC lasu 0 1
LASU < CTRLZ.BIN > CTRLZ.OUT
call RC ctrlz 0 1
LASU ? > OHJE.TXT
call RC help 0 1
LASU  ?  < KAIKKI.BIN > OHJE2.TXT
LASU ? x < CTRLZ.BIN > NOHELP.OUT
LASU ?? < CTRLZ.BIN > NOHELP2.OUT
cls
AJA R:C:\RO.TXT W:LASUREF.LOG C:\TYO\LASU.EXE < X300.BIN
call RC lasurefused 5 6
RUUTU > LASUREF.BIN
AJA W:FILE.LOG C:\TYO\LASU.EXE < X300.BIN > X300.OUT
AJA W:DEV.LOG C:\TYO\LASU.EXE < LYHYT.BIN > CON
AJA K:1E61 K:1C0D K:2C1A K:1C0D C:\TYO\LASU.EXE > TYPED.OUT
call RC typed 0 1
AJA B: K:1E61 K:1C0D K:2E03 C:\TYO\LASU.EXE > BREAK.OUT
call RC break 255
AJA B: K:2E03 C:\TYO\KATSAUS.EXE
call RC katsausbreak 255
BAT
sed -i 's/$/\r/' "$tmp/RUN.BAT"
"$src/tests/dos/dosbox-run.sh" "$tmp" RUN.BAT

[ -f "$tmp/RC.TXT" ] || { echo "FAIL: the batch did not run"; exit 1; }
for name in katsaus refused lasu ctrlz help typed break katsausbreak lasurefused critical lasucritical \
    paper lasupaper; do
  grep -q "^$name ok" "$tmp/RC.TXT" || fail "exit code of $name: $(grep "^$name" "$tmp/RC.TXT" || echo none)"
done

writes() { grep -v clear "$tmp/$1" | tr -d "\r" | awk '{ print $1 }' | paste -sd,; }

# The whole report: DOSBox's own memory, version (5.0) and entries (COMSPEC
# first, then what the batch set), the rest as the batch arranged it.
to437() { iconv -f utf-8 -t cp437; }
memory=$(sed -n 5p "$tmp/RAPORTTI.TXT" | tr -cd '0-9')
{
  printf '%s\r\n' "============================  Tilastotietoja  ================================" \
    "                Päivämäärä on 5.7.1991" \
    "                    Tänään on perjantai" \
    "                Kellonaika on 9.5.7"
  printf '           Vapaata työmuistia %8d tavua\r\n' "$memory"
  printf '%s\r\n' "     Työlevyllä vapaata tilaa    12056 KB" \
    "                Työlevyn koko    32656 KB" \
    "              Levyllä vapaana       36.9 % " \
    "             Levyllä käytössä       63.1 % " \
    "              Työhakemisto on C:\\TYO" \
    "                     Polku on C:\\DOS;C:\\TYO" \
    "          DOS:in versionumero        5.0" \
    "  Merkkejä kuvaruudun rivillä       80" \
    "          Rivejä kuvaruudulla       25" \
    "              Tämä ohjelma on C:\\TYO\\KATSAUS.EXE" \
    "           Ympäristömuuttujia        3 kpl" \
    "                 Muuttuja   1  COMSPEC=Z:\\COMMAND.COM" \
    "                 Muuttuja   2  PATH=C:\\DOS;C:\\TYO" \
    "                 Muuttuja   3  PROMPT=\$P\$G" \
    "==============================================================================" \
    "Tilastotietoja tietokoneesi tilasta. Versio 1.01"
} | to437 > "$tmp/expected.txt"
# A second may pass between DOSBox's start and the report.
sed -i '4s/9\.5\.8/9.5.7/' "$tmp/RAPORTTI.TXT"
cmp "$tmp/expected.txt" "$tmp/RAPORTTI.TXT" || { fail "report differs"; diff <(iconv -f cp437 -t utf-8 "$tmp/expected.txt") <(iconv -f cp437 -t utf-8 "$tmp/RAPORTTI.TXT") || true; }
# To the console a request a line, to a file blocks of 128 bytes.
lines=$(LC_ALL=C awk '{ print length($0) + 1 }' "$tmp/RAPORTTI.TXT" | paste -sd,)
[ "$(writes KCON.LOG)" = "$lines" ] || fail "report to CON: $(writes KCON.LOG), not $lines"
size=$(wc -c < "$tmp/RAPORTT2.TXT")
blocks=$(for _ in $(seq 1 $((size / 128))); do echo 128; done; [ $((size % 128)) -eq 0 ] || echo $((size % 128)))
[ "$(writes KFILE.LOG)" = "$(echo "$blocks" | paste -sd,)" ] || fail "report to a file: $(writes KFILE.LOG)"
# DOSBox grants the whole of its free conventional memory, below 640 KB.
[ "$memory" -gt 400000 ] && [ "$memory" -le 655360 ] && [ $((memory % 16)) -eq 0 ] || fail "free memory $memory"

# A standard output that refuses every write: the first block of 128 bytes
# fails in line 3, and the error stop's line goes out a byte at a time.
# (DOSBox reports every write to its mounted folders as done, even when the
# host's disk is full, so a full disk cannot be shown; a handle opened for
# reading refuses writes with DOS's own error 5.)
[ "$(sed -n 1p "$tmp/REFUSED.LOG" | tr -d '\r')" = 128 ] || fail "refused: first write $(head -1 "$tmp/REFUSED.LOG")"
stop=$(sed -n '2,$p' "$tmp/REFUSED.LOG" | tr -d '\r' | grep -v clear | awk '{ print ($1 == 1 ? $2 : "--") }' | xxd -r -p | od -An -c | tr -s ' ')
[ "$stop" = "$(printf 'Runtime error 005 at 0003:0000.\r\n' | od -An -c | tr -s ' ')" ] || fail "refused: error stop $stop"
# The screen at the start: a graphics mode becomes 80 x 25 text (mode 3),
# 40-column text and a VGA's 50 rows are reported as they are.
size() { sed -n '13,14p' "$tmp/$1" | tr -cd '0-9\n' | paste -sd' '; }
[ "$(size M13.TXT)" = "80 25" ] || fail "graphics mode: $(size M13.TXT)"
[ "$(od -An -tu1 -j4002 -N1 "$tmp/M13.BIN" | tr -d ' ')" = 3 ] || fail "graphics mode not left for mode 3"
[ "$(size M01.TXT)" = "40 25" ] || fail "40 columns: $(size M01.TXT)"
[ "$(size M50.TXT)" = "80 50" ] || fail "50 rows: $(size M50.TXT)"
[ "$(size M03.TXT)" = "80 25" ] || fail "80 x 25: $(size M03.TXT)"

# LASU against the same table built for this machine.
c++ -std=c++20 -I"$src" -o "$tmp/table" -x c++ - "$src/filter/hptable.cpp" <<'CPP'
#include <cstdio>
#include "filter/hptable.h"
int main() { InitHpTable(); for (int b = 0; b < 256; b++) if (b != 26) std::putchar(HpTable[b]); }
CPP
"$tmp/table" > "$tmp/KAIKKI.EXP"
cmp "$tmp/KAIKKI.EXP" "$tmp/KAIKKI.OUT" || fail "LASU over all bytes"
[ "$(cat "$tmp/CTRLZ.OUT")" = AB ] || fail "Ctrl-Z does not end the input: $(od -c "$tmp/CTRLZ.OUT")"
[ "$(tr -cd '\n' < "$tmp/OHJE.TXT" | wc -c)" -eq 23 ] && [ "$(grep -c $'\r$' "$tmp/OHJE.TXT")" -eq 23 ] ||
  fail "help is not 23 CR LF lines"
grep -aq $'^LASU <teksti.txt >prn          Tiedoston teksti.txt sis\x84lt\x94 ajetaan t\x84m\x84n\r$' "$tmp/OHJE.TXT" ||
  fail "help line 14 not in code page 437"
cmp -s "$tmp/OHJE.TXT" "$tmp/OHJE2.TXT" || fail "blanks around ? change the help"
for f in NOHELP NOHELP2; do [ "$(cat "$tmp/$f.OUT")" = AB ] || fail "$f: not filtered"; done
# To a file in blocks of 128, to the device CON a request a byte.
[ "$(writes FILE.LOG)" = 128,128,44 ] || fail "file writes: $(writes FILE.LOG)"
[ "$(writes DEV.LOG)" = 1,1,1,1 ] || fail "device writes: $(writes DEV.LOG)"
cmp -s "$tmp/X300.OUT" "$tmp/X300.BIN" || fail "300 bytes through LASU"
# A refused write stops the filter at once, with one line on the screen.
[ "$(writes LASUREF.LOG)" = 128 ] || fail "LASU went on after a refused write: $(writes LASUREF.LOG)"
LC_ALL=C od -An -v -tu1 -w1 -N4000 "$tmp/LASUREF.BIN" | LC_ALL=C awk 'NR % 2 == 1 { printf "%c", $1 }' |
  grep -aq $'LASU: tulostus keskeytyi, virhe 5: p\x84\x84sy estetty' || fail "no message of the refused write on the screen"
# Typed lines: Ctrl-Z and Enter end the input; Ctrl-C ends with 255 and the
# buffered output is dropped.
[ "$(od -An -c "$tmp/TYPED.OUT" | tr -s ' ')" = " a \r \n" ] || fail "typed: $(od -An -c "$tmp/TYPED.OUT")"
[ ! -s "$tmp/BREAK.OUT" ] || fail "Ctrl-C still wrote: $(od -An -c "$tmp/BREAK.OUT")"

# A drive of 65,535 clusters of 64 KB with 1,000 free: more than 2^32 bytes,
# figures that once wrapped to -64 KB and -100000.0 %.
printf 'C:\\TYO\\KATSAUS > C:\\ISO.TXT\r\n' > "$tmp/ISO.BAT"
DOSBOX_DRIVE=512,128,65535,1000 "$src/tests/dos/dosbox-run.sh" "$tmp" ISO.BAT
printf '%s\r\n' "     Työlevyllä vapaata tilaa    64000 KB" "                Työlevyn koko  4194240 KB" \
  "              Levyllä vapaana        1.5 % " "             Levyllä käytössä       98.5 % " | to437 > "$tmp/iso.exp"
cmp -s "$tmp/iso.exp" <(sed -n 6,9p "$tmp/ISO.TXT") || fail "4 GB drive: $(sed -n 6,9p "$tmp/ISO.TXT" | iconv -f cp437 -t utf-8)"
finish
