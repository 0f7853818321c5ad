#!/usr/bin/env bash
# The README's ways from a UTF-8 file to the printer, and from the report to
# a UTF-8 terminal, run as written there: each command must stand in the
# README word for word. lp is a stand-in that keeps its arguments and the
# bytes it is given (that lp -o raw hands them on unchanged is the CUPS
# test's part).
#   utf8_test.sh SOURCE_DIR BUILD_DIR LASU_UTF8
set -euo pipefail
src=$1 build=$2 script=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/ksl-utf8-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir "$work/bin"
cat > "$work/bin/lp" <<LP
#!/bin/sh
echo "\$*" > "$work/lp.args"
cat > "$work/lp.bytes"
LP
chmod +x "$work/bin/lp"
ln -s "$script" "$work/bin/lasu-utf8"
export PATH=$work/bin:$build:$PATH LC_ALL=C.UTF-8
cd "$work"

# Finnish text as Linux keeps it: UTF-8, LF line ends.
printf 'Hyv\303\244\303\244 y\303\266t\303\244, \303\205ke!\n\303\226ljy\n' > teksti.txt
# In HP Roman-8 with CR LF: a 204, o 206, A-ring 208, O 218.
text='Hyv\314\314 y\316t\314, \320ke!\r\n\332ljy\r\n'

printed() {  # command, the bytes lp must receive (printf form)
  grep -qF -- "$1" "$src/README.md" || fail "the README does not show: $1"
  rm -f lp.args lp.bytes
  eval "$1" || fail "failed: $1"
  [ "$(cat lp.args)" = "-o raw" ] || fail "lp was not given -o raw: $1"
  printf "$2" > expected
  cmp -s expected lp.bytes || { od -c lp.bytes | head >&2; fail "the printer would get other bytes: $1"; }
}
printed "{ printf '\\033(8U'; iconv -f UTF-8 -t CP437 teksti.txt | sed 's/\$/\\r/'; } | lasu | lp -o raw" \
  "\033(8U$text"
printed "{ printf '\\033&k2G\\033(8U'; iconv -f UTF-8 -t CP437 teksti.txt; } | lasu | lp -o raw" \
  "\033&k2G\033(8U${text//\\r/}"
printed "lasu-utf8 teksti.txt | lp -o raw" "\033E\033(8U$text\033E"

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

# The report to a UTF-8 terminal: less hands a non-terminal its input as is.
report="katsaus | iconv -f CP437 -t UTF-8 | less"
grep -qF -- "$report" "$src/README.md" || fail "the README does not show: $report"
command -v less > /dev/null || { echo "SKIP: less is not installed" >&2; exit 77; }
eval "$report" > report.txt || fail "failed: $report"
grep -q $'^ *P\303\244iv\303\244m\303\244\303\244r\303\244 on [0-9]' report.txt \
  || { head -3 report.txt >&2; fail "the report is not readable UTF-8"; }
echo "the documented commands give the printer and the terminal the right bytes"
