#!/usr/bin/env bash
# The zips as cpack makes them.
#   Windows: the three programs and the companion, stripped (no symbol
#   table, no debugging sections), with the shipped setting and roman8.prn
#   in bin/; the README, the licence as LICENSE.TXT (CR LF) and a Finnish
#   LUEMINUT.TXT (UTF-8 with a byte-order mark, CR LF), all at the zip's
#   top, so that its unpacking step holds, and whose printing commands, run
#   by cmd.exe under Wine with prn as a file, give the printer its reset,
#   HP Roman-8 and line wrap before the text and again after it.
#   DOS: the four .EXE files, SALASANA, ROMAN8.PRN, LUEMINUT.TXT (code page
#   437, CR LF) and the licence as LICENSE.TXT (CR LF).
#   zip_test.sh BUILD_DIR OBJDUMP | zip_test.sh BUILD_DIR dos
set -euo pipefail
build=$1 objdump=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/ksl-zip-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/log" 2>&1 \
  || { cat "$work/log" >&2; fail "cpack failed"; }
zip=$(ls "$work"/out/*.zip)
mkdir "$work/x"
(cd "$work/x" && cmake -E tar xf "$zip")

crlf_text() {  # file: every line ends in CR LF, and so does the last
  [ "$(tr -cd '\n' < "$1" | wc -c)" -eq "$(grep -c $'\r$' "$1")" ] \
    && [ "$(tail -c 2 "$1" | od -An -tx1 | tr -d ' ')" = 0d0a ] \
    || fail "$(basename "$1") has a line without CR LF"
}

if [ "$objdump" = dos ]; then
  dir=$work/x
  for file in KATSAUS.EXE SALPO.EXE SALPOAS.EXE LASU.EXE SALASANA ROMAN8.PRN LUEMINUT.TXT LICENSE.TXT; do
    [ -f "$dir/$file" ] || fail "$(basename "$zip") lacks $file"
  done
  crlf_text "$dir/LUEMINUT.TXT"
  iconv -f CP437 -t UTF-8 "$dir/LUEMINUT.TXT" | grep -q 'Toimitettu salasana on WODFEN3' \
    || fail "LUEMINUT.TXT is not code page 437"
  crlf_text "$dir/LICENSE.TXT"
  tr -d '\r' < "$dir/LICENSE.TXT" | cmp -s - "$(dirname "$0")/../../LICENSE" \
    || fail "LICENSE.TXT is not the licence"
  printf '\033E\033(8U\033&s0C' | cmp -s - "$dir/ROMAN8.PRN" || fail "ROMAN8.PRN is not ESC E ESC ( 8 U ESC & s 0 C"
  echo "$(basename "$zip"): the programs, the notes and the licence"
  exit 0
fi

dir=$work/x
for file in bin/katsaus.exe bin/salpo.exe bin/salpo-asetus.exe bin/lasu.exe bin/salasana bin/roman8.prn \
    README.md LICENSE.TXT LUEMINUT.TXT; do
  [ -f "$dir/$file" ] || fail "$(basename "$zip") lacks $file at its top"
done
crlf_text "$dir/LICENSE.TXT"
tr -d '\r' < "$dir/LICENSE.TXT" | cmp -s - "$(dirname "$0")/../../LICENSE" || fail "LICENSE.TXT is not the licence"
for exe in "$dir"/bin/*.exe; do
  "$objdump" -h "$exe" | grep -q '\.debug' && fail "$(basename "$exe") keeps debugging sections"
  "$objdump" -t "$exe" | grep -q '^\[ *[0-9]' && fail "$(basename "$exe") keeps its symbol table"
done
notes=$dir/LUEMINUT.TXT
[ "$(head -c 3 "$notes")" = $'\xef\xbb\xbf' ] || fail "LUEMINUT.TXT has no UTF-8 byte-order mark"
iconv -f UTF-8 -t UTF-8 "$notes" > /dev/null || fail "LUEMINUT.TXT is not UTF-8"
crlf_text "$notes"

# The unpacking step of LUEMINUT.TXT, word for word: the zip unpacked into
# the folder it names, the cd it gives reaches the programs.
run=$(dirname "$(realpath "$0")")/../windows/wine-run.sh
notes_text=$(tail -c +4 "$notes" | tr -d '\r')
grep -qF 'Pura paketti esimerkiksi kansioon C:\Ohjelmat\ksl ' <<<"$notes_text" || fail "no unpacking folder"
grep -qxF '    cd /d C:\Ohjelmat\ksl\bin' <<<"$notes_text" || fail "no cd step"
prefix=${WINEPREFIX:-${TMPDIR:-/tmp}/katsaus-wine}
unpacked=$prefix/drive_c/Ohjelmat/ksl
rm -rf "$prefix/drive_c/Ohjelmat"
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$zip")
rc=0
"$run" cmd /c 'cd /d C:\Ohjelmat\ksl\bin && katsaus.exe > nul' > "$work/cd.log" 2>&1 || rc=$?
rm -rf "$prefix/drive_c/Ohjelmat"
[ "$rc" -eq 0 ] || { cat "$work/cd.log" >&2; fail "the unpacking step fails ($rc)"; }

# The printing commands of LUEMINUT.TXT, word for word, in cmd.exe with the
# printer a file: the printer is reset and HP Roman-8 selected before the
# first byte of text, and reset again after the last.
printf 'Hyv\204\204 y\224t\204\r\n' > "$dir/bin/teksti.txt"
print_with() {  # command: run as LUEMINUT.TXT shows it, the printer's bytes in tuloste.prn
  grep -qF "  $1"$'\r' "$notes" || fail "LUEMINUT.TXT does not show: $1"
  local rc try
  for try in 1 2; do
    rm -f "$dir/bin/tuloste.prn" "$dir/bin/rap.txt"
    rc=0
    (cd "$dir/bin" && "$run" cmd /c "${1%prn}tuloste.prn" > "$work/cmd.log" 2>&1) || rc=$?
    [ "$rc" -eq 0 ] && return 0
    cat "$work/cmd.log" >&2
    # cmd.exe opens a program's output file (rap.txt, tuloste.prn) before
    # it starts the program. With neither file there, no program of ours
    # has run: Wine failed to start the command, which is tried once more.
    # A program of ours that fails is a failure at once.
    [ "$try" -eq 1 ] && [ ! -e "$dir/bin/tuloste.prn" ] && [ ! -e "$dir/bin/rap.txt" ] || break
    echo "Wine started no program of ours (exit $rc); once more: $1" >&2
  done
  fail "failed ($rc): $1"
}
printed() {  # command, file of the bytes the printer must get
  cmp -s "$2" "$dir/bin/tuloste.prn" \
    || { od -c "$dir/bin/tuloste.prn" | head -5 >&2; fail "the printer would get other bytes: $1"; }
}
setup='\033E\033(8U\033&s0C'
command='type roman8.prn teksti.txt roman8.prn | lasu > prn'
print_with "$command"
printed "$command" <(printf "${setup}Hyv\314\314 y\316t\314\r\n$setup")
# The report: the printer's setting first, then the report (the one the
# command wrote) as LASU turns it, then the setting again.
command='katsaus > rap.txt && type roman8.prn rap.txt roman8.prn | lasu > prn'
print_with "$command"
printed "$command" <(printf "$setup"; cd "$dir/bin" && "$run" lasu.exe < rap.txt; printf "$setup")
grep -aq 'Tilastotietoja' "$dir/bin/tuloste.prn" || fail "no report printed: $command"
echo "$(basename "$zip"): stripped programs, the notes and the printing commands"
