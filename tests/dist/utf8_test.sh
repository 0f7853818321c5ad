#!/usr/bin/env bash
# The usage's printing commands (the report, a code page 437 text and a
# UTF-8 file to the printer, each resetting the printer and selecting HP
# Roman-8 first and resetting it again at the end), and the way
# from the report to a UTF-8 terminal, run as written there: each command
# must stand in doc/kaytto.txt word for word. lp is a stand-in that keeps its
# arguments and the bytes it is given, from standard input or from the file
# named last (that lp -o raw hands them on unchanged is the CUPS test's
# part). A UTF-8 file that iconv cannot convert prints nothing and fails.
#   utf8_test.sh SOURCE_DIR BUILD_DIR LASU_UTF8
set -euo pipefail
src=$1 build=$2 script=$3
usage=$src/doc/kaytto.txt
work=$(mktemp -d "${TMPDIR:-/tmp}/ksl-utf8-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir "$work/bin"
cat > "$work/bin/lp" <<LP
#!/bin/sh
echo "\$*" > "\$PWD/lp.args"
for last; do :; done
if [ -f "\$last" ]; then cat "\$last"; else cat; fi > "\$PWD/lp.bytes"
LP
chmod +x "$work/bin/lp"
ln -s "$script" "$work/bin/lasu-utf8"
export PATH=$work/bin:$build:$PATH LC_ALL=C.UTF-8
cd "$work"

# Finnish text as Linux keeps it: UTF-8, LF line ends.
printf 'Hyv\303\244\303\244 y\303\266t\303\244, \303\205ke!\n\303\226ljy\n' > teksti.txt
# In HP Roman-8 with CR LF: a 204, o 206, A-ring 208, O 218.
text='Hyv\314\314 y\316t\314, \320ke!\r\n\332ljy\r\n'

printed() {  # command, the bytes the printer must get (printf form)
  grep -qF -- "$1" "$usage" || fail "the usage does not show: $1"
  rm -f lp.args lp.bytes lp0
  # The printer's device file is a file here.
  eval "${1//\/dev\/usb\/lp0/lp0}" || fail "failed: $1"
  if [[ $1 == *lp0 ]]; then mv lp0 lp.bytes; else
    [ "$(cat lp.args)" = "-o raw" ] || [ "$(cat lp.args)" = "-o raw o" ] || fail "lp was not given -o raw: $1"
  fi
  printf "$2" > expected
  cmp -s expected lp.bytes || { od -c lp.bytes | head >&2; fail "the printer would get other bytes: $1"; }
}
utf8_first="iconv -f UTF-8 -t CP437 teksti.txt > teksti.437 && { printf '\\033E\\033(8U'; sed 's/\$/\\r/' teksti.437; printf '\\033E'; } | lasu | lp -o raw"
utf8_second="iconv -f UTF-8 -t CP437 teksti.txt > teksti.437 && { printf '\\033E\\033&k2G\\033(8U'; cat teksti.437; printf '\\033E'; } | lasu | lp -o raw"
printed "lasu-utf8 teksti.txt | lp -o raw" "\033E\033(8U$text\033E"
printed "$utf8_first" "\033E\033(8U$text\033E"
printed "$utf8_second" "\033E\033&k2G\033(8U${text//\\r/}\033E"

# The code page 437 commands of LASU's usage, with the same text in code
# page 437 (CR LF), in a folder of its own; the file printed later is made
# first, then printed.
mkdir cp437 && cd cp437
printf 'Hyv\204\204 y\224t\204, \217ke!\r\n\231ljy\r\n' > teksti.txt
printed "{ printf '\\033E\\033(8U'; cat teksti.txt; printf '\\033E'; } | lasu | lp -o raw" "\033E\033(8U$text\033E"
printed "{ printf '\\033E\\033(8U'; cat teksti.txt; printf '\\033E'; } | lasu > /dev/usb/lp0" "\033E\033(8U$text\033E"
later="{ printf '\\033E\\033(8U'; cat teksti.txt; printf '\\033E'; } | lasu > o"
grep -qF -- "$later" "$usage" || fail "the usage does not show: $later"
eval "$later" || fail "failed: $later"
printed "lp -o raw o" "\033E\033(8U$text\033E"
cd ..

# The report to the printer: the reset, Roman-8 and the line wrap first,
# then the report in Roman-8, then the reset that prints the last page.
report="{ printf '\\033E\\033(8U\\033&s0C'; katsaus; printf '\\033E'; } | lasu | lp -o raw"
grep -qF -- "$report" "$usage" || fail "the usage does not show: $report"
eval "$report" || fail "failed: $report"
[ "$(head -c 11 lp.bytes)" = $'\033E\033(8U\033&s0C' ] || fail "no reset, Roman-8 and wrap before the report: $report"
[ "$(tail -c 4 lp.bytes)" = $'\r\n\033E' ] || fail "no reset after the report: $report"
grep -aq $'^ *P\314iv\314m\314\314r\314 on [0-9]' lp.bytes || fail "the report is not in Roman-8: $report"

# A UTF-8 file with a character that code page 437 lacks (o-slash), and one
# that is no UTF-8: the commands by hand print nothing and fail; lasu-utf8
# writes nothing, says so in one Finnish line and ends with 1.
printf 'S\303\270ren\n' > teksti.txt
for command in "$utf8_first" "$utf8_second"; do
  rm -f lp.args lp.bytes
  if eval "$command" 2> /dev/null; then fail "succeeded without its text: $command"; fi
  [ ! -e lp.args ] || fail "printed a page cut short: $command"
done
printf 'Hyv\303\244\n\377\376\n' > rikki.txt
status=0
lasu-utf8 rikki.txt > out 2> err || status=$?
[ "$status" -eq 1 ] || fail "lasu-utf8 ended with $status on text that is no UTF-8"
[ ! -s out ] || fail "lasu-utf8 printed text that it could not convert"
grep -qxF $'lasu-utf8: teksti\303\244 ei voitu lukea tai muuntaa koodisivulle 437, eik\303\244 mit\303\244\303\244n tulostettu' err \
  || { cat err >&2; fail "lasu-utf8 does not say in Finnish why it printed nothing"; }
# In the locale's character set: fi_FI is Latin-1 (when it is generated).
if locale -a 2> /dev/null | grep -qx fi_FI; then
  LC_ALL=fi_FI lasu-utf8 rikki.txt > /dev/null 2> err || true
  grep -qxF $'lasu-utf8: teksti\344 ei voitu lukea tai muuntaa koodisivulle 437, eik\344 mit\344\344n tulostettu' err \
    || { od -c err | tail -5 >&2; fail "lasu-utf8's line is not in the locale's character set"; }
fi

# lasu-utf8: standard input as well, a CR LF file kept as it is, a sign
# outside code page 437 spelt out, and a missing file an error.
printf 'Hyv\303\244\303\244 y\303\266t\303\244, \303\205ke!\r\n\303\226ljy\n' | lasu-utf8 > crlf
printf "\033E\033(8U$text\033E" | cmp -s - crlf || fail "lasu-utf8 changed a CR LF line or missed standard input"
printf '5 \342\202\254\n' | lasu-utf8 | cmp -s - <(printf '\033E\033(8U5 EUR\r\n\033E') \
  || fail "lasu-utf8 does not spell out the euro sign"
# ø reaches LASU as code page 437's 237, which it prints as Roman-8's ø
# (214); Ø, which no byte of LASU's table prints, as its look-alike O.
printf '\303\246 \303\270 \302\275 \303\230\n' | lasu-utf8 | cmp -s - <(printf '\033E\033(8U\327 \326 \370 O\r\n\033E') \
  || fail "lasu-utf8 does not print ø as ø"
if lasu-utf8 puuttuu.txt > /dev/null 2>&1; then fail "lasu-utf8 succeeded without its file"; fi
# A Ctrl-Z in a valid UTF-8 text, where LASU's input would end, is dropped:
# the whole text is printed, and the closing reset too (the last line,
# a lone Ctrl-Z without a line end, leaves its CR).
printf 'Rivi 1\nRivi 2\n\032Rivi 3\n\032' | lasu-utf8 | cmp -s - <(printf '\033E\033(8URivi 1\r\nRivi 2\r\nRivi 3\r\n\r\033E') \
  || fail "lasu-utf8 lost the text after a Ctrl-Z"
# A letter that LASU's table prints as a blank is printed as its base
# letter; the ones it translates (Ä as 216, ä as 204) stay.
printf 'caf\303\251 na\303\257ve se\303\261or gar\303\247on Stra\303\237e \303\211 \303\204rr\303\244\n' | lasu-utf8 |
  cmp -s - <(printf '\033E\033(8Ucafe naive senor garcon Strasse E \330rr\314\r\n\033E') \
  || fail "lasu-utf8 printed a letter as a blank"
# The build tree's lasu-utf8 needs nothing else on PATH.
PATH=/usr/bin:/bin "$build/lasu-utf8" teksti.txt > built || fail "the build's lasu-utf8 did not run from the build tree"
lasu-utf8 teksti.txt | cmp -s - built || fail "the build's lasu-utf8 printed other bytes"

# Every letter of Latin-1 and Latin-9, decomposed (as macOS writes text)
# by Perl's own Unicode tables, prints as the letter itself does, in the C
# locale as in a Finnish one.
if perl -MUnicode::Normalize -e 1 2> /dev/null; then
  perl -CS -MUnicode::Normalize -e '
    for my $c (0xC0 .. 0xFF, 0x160, 0x161, 0x17D, 0x17E, 0x178) {
      my $l = chr($c);
      next unless $l =~ /\p{L}/;
      print NFC($l), " "; print STDERR NFD($l), " ";
    }
    print "\n"; print STDERR "\n";' > composed.txt 2> decomposed.txt
  grep -q $'\xcc\x88' decomposed.txt || fail "Perl gave no decomposed letters"
  for locale in C fi_FI.UTF-8 fi_FI; do
    LANG=$locale lasu-utf8 composed.txt > composed.out
    LANG=$locale lasu-utf8 decomposed.txt > decomposed.out
    cmp -s composed.out decomposed.out \
      || { od -c decomposed.out | head >&2; fail "a decomposed letter printed otherwise than the letter in $locale"; }
  done
  grep -aq '?' composed.out && fail "a letter of Latin-1 or Latin-9 printed as ?"
fi

# The report to a UTF-8 terminal: less hands a non-terminal its input as is.
report="katsaus | iconv -f CP437 -t UTF-8 | less"
grep -qF -- "$report" "$usage" || fail "the usage does not show: $report"
command -v less > /dev/null || { echo "SKIP: ${0##*/}: less is not installed" >&2; exit 77; }
eval "$report" > report.txt || fail "failed: $report"
grep -q $'^ *P\303\244iv\303\244m\303\244\303\244r\303\244 on [0-9]' report.txt \
  || { head -3 report.txt >&2; fail "the report is not readable UTF-8"; }
echo "the documented commands give the printer and the terminal the right bytes"
