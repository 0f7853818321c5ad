#!/usr/bin/env bash
# The .exe files end to end under Wine: what they write, byte for byte.
set -eu
bin=$1
run=$(cd "$(dirname "$0")" && pwd)/wine-run.sh
bin=$(cd "$bin" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# KATSAUS redirected to a file: CR LF on every line, no byte 26, 18 + n lines,
# and the working directory as Wine's drive sees it.
(cd "$tmp" && "$run" "$bin/katsaus.exe" > raportti.txt) || fail "katsaus exit code $?"
out=$tmp/raportti.txt
[ "$(tr -cd '\032' < "$out" | wc -c)" -eq 0 ] || fail "byte 26 in the report"
lines=$(tr -cd '\n' < "$out" | wc -c)
crlf=$(grep -c $'\r$' "$out")
[ "$lines" -eq "$crlf" ] || fail "$lines lines, $crlf ending in CR LF"
entries=$(sed -n 16p "$out" | tr -cd '0-9')
[ "$lines" -eq $((18 + entries)) ] || fail "$lines lines for $entries entries"
grep -aq $'^              Ty\x94hakemisto on Z:\\\\' "$out" || fail "no Z: working directory"
grep -aq $'^              T\x84m\x84 ohjelma on Z:\\\\.*KATSAUS.EXE\r$' "$out" || fail "no program path"

if [ -x "$bin/lasu.exe" ]; then
  printf 'AB\204\202\r\n\033E\032CD' | "$run" "$bin/lasu.exe" > "$tmp/lasu.out" || fail "lasu exit code"
  [ "$(od -An -tu1 "$tmp/lasu.out" | tr -s ' ')" = " 65 66 204 32 13 10 27 69" ] || fail "lasu bytes: $(od -An -tu1 "$tmp/lasu.out")"
  "$run" "$bin/lasu.exe" '?' < /dev/null > "$tmp/help.out" || fail "lasu help exit code"
  [ "$(tr -cd '\n' < "$tmp/help.out" | wc -c)" -eq 23 ] || fail "help is not 23 lines"
  # A word without a code page 437 form is no "?": it filters.
  printf 'AB' | "$run" "$bin/lasu.exe" '€' > "$tmp/euro.out" || fail "lasu € exit code"
  [ "$(cat "$tmp/euro.out")" = "AB" ] || fail "lasu € wrote: $(head -c 80 "$tmp/euro.out")"
  grep -aq $'^LASU <teksti.txt >prn          Tiedoston teksti.txt sis\x84lt\x94 ajetaan t\x84m\x84n\r$' "$tmp/help.out" \
    || fail "help line 14"
  # As cmd.exe passes it, with the quotes in the command line: the runtime's
  # rules take them away, so "?" is the help as it is in a POSIX shell.
  win_tmp=$(printf 'Z:%s' "$tmp" | tr '/' '\\')
  win_bin=$(printf 'Z:%s' "$bin" | tr '/' '\\')
  printf '@"%s\\lasu.exe" "?" < nul > "%s\\quoted.out"\r\n' "$win_bin" "$win_tmp" > "$tmp/quoted.bat"
  "$run" cmd /c "$win_tmp\\quoted.bat" || fail "quoted.bat exit code $?"
  cmp -s "$tmp/help.out" "$tmp/quoted.out" || fail "lasu \"?\" wrote: $(head -c 80 "$tmp/quoted.out")"
fi

# A message on a redirected standard error is in the code page that type
# shows, here the OEM one (437, ä is 132), like the report beside it.
if [ -x "$bin/salpo.exe" ]; then
  rc=0; "$run" "$bin/salpo.exe" 'a€b' < /dev/null 2> "$tmp/salpo.err" || rc=$?
  [ "$rc" -eq 4 ] || fail "salpo a€b: exit code $rc"
  # (said on lines of at most 79 characters, broken between words)
  tr -d '\r' < "$tmp/salpo.err" | tr '\n' ' ' | grep -aq $'joten mit\x84\x84n ei lukittu\. $' || fail "salpo's message: $(od -c "$tmp/salpo.err" | head -8)"
fi
# salpo-asetus.exe answers /? as --help, naming the Windows program, place
# and readme; no Linux name is left in it.
"$run" "$bin/salpo-asetus.exe" '/?' < /dev/null > "$tmp/asetus.out" || fail "salpo-asetus /? exit code"
"$run" "$bin/salpo-asetus.exe" --help < /dev/null | cmp -s - "$tmp/asetus.out" || fail "--help differs from /?"
# Both ways to ask for help are listed, and it asks from the keyboard (in
# the OEM code page here, 437: \x84 is a-umlaut, \x94 o-umlaut).
for line in ': salpo-asetus.exe [/? | --help | --version]' '%APPDATA%\salpo\salasana.' '  /?         n' \
  'tietoja: LUEMINUT.TXT' $'kysyy sen n\x84pp\x84imist\x94lt\x84 kahdesti'; do
  grep -aqF -- "$line" "$tmp/asetus.out" || fail "no help line $line: $(cat "$tmp/asetus.out")"
done
grep -aqE 'XDG|[.]config|man salpo' "$tmp/asetus.out" && fail "a Linux name in the help"

# Line 15 names the program's own file found by the system's own name, even
# in a folder whose letters code page 437 partly lacks (shown as "?"), or
# deeper than 255 characters (then cut to 255, never the working folder).
odd=$tmp/Łódź
mkdir -p "$odd"
cp "$bin/katsaus.exe" "$odd/"
(cd "$tmp" && "$run" "$odd/katsaus.exe" > "$tmp/odd.txt") || fail "katsaus in Łódź: exit code $?"
dos_tmp=$(printf 'Z:%s' "$tmp" | tr '/a-z' '\\A-Z')
expected=$(printf '              T\204m\204 ohjelma on %s\\?\242D?\\KATSAUS.EXE\r' "$dos_tmp")
[ "$(sed -n 15p "$tmp/odd.txt")" = "$expected" ] || fail "line 15 in Łódź: $(sed -n 15p "$tmp/odd.txt" | od -c | head -5)"
deep=$tmp
for i in 1 2 3 4 5; do deep=$deep/$(printf 'kansio%d_%054d' "$i" 0); done
mkdir -p "$deep"
cp "$bin/katsaus.exe" "$deep/"
(cd "$tmp" && "$run" "$deep/katsaus.exe" > "$tmp/deep.txt") || fail "katsaus deep: exit code $?"
line=$(sed -n 15p "$tmp/deep.txt" | tr -d '\r')
shown=${line#*ohjelma on }
[ "${#shown}" -eq 255 ] && [ "${shown:0:3}" = 'Z:\' ] && [[ $shown == *KANSIO3_* ]] \
  || fail "line 15 deep: ${#shown} characters: $shown"

# Writing to a pipe whose reader has gone is error 109, whichever of its
# three forms Windows gives: a real pipe between two processes, its reading
# end closed before the program starts.
closed_pipe() {
  python3 -c 'import os, subprocess, sys
r, w = os.pipe()
os.close(r)
sys.exit(subprocess.call(sys.argv[1:], stdout=w, stdin=open(os.environ.get("IN", os.devnull), "rb")))' "$@"
}
rc=0; closed_pipe "$run" "$bin/katsaus.exe" || rc=$?
[ "$rc" -eq 109 ] || fail "katsaus into a closed pipe: exit code $rc"
head -c 100000 /dev/zero | tr '\0' x > "$tmp/big"
rc=0; IN=$tmp/big closed_pipe "$run" "$bin/lasu.exe" 2> "$tmp/lasu.err" || rc=$?
[ "$rc" -eq 109 ] || fail "lasu into a closed pipe: exit code $rc"
grep -q 'virhe 109' "$tmp/lasu.err" || fail "lasu's message: $(cat "$tmp/lasu.err")"

# LUEMINUT.TXT's exit codes of KATSAUS and LASU are theirs: 109 into a
# closed pipe (above), 101 on a full disk, each named by its message.
notes=$(tr -d '\r' < "$(dirname "$0")/../../platform/windows/LUEMINUT.TXT")
rc=0; printf x | "$run" "$bin/lasu.exe" > /dev/full 2> "$tmp/full.err" || rc=$?
[ "$rc" -eq 101 ] || fail "lasu on a full disk: exit code $rc"
for entry in "KATSAUS:      0 " "LASU:         0 " "109 putken" "101 levy on t\xc3\xa4ynn\xc3\xa4" \
  "virhe 101: levy on t\xc3\xa4ynn\xc3\xa4" "255 keskeytetty (Ctrl+C tai Ctrl+Break)"; do
  grep -qF "$(printf "$entry")" <<<"$notes" || fail "LUEMINUT.TXT does not say: $(printf "$entry")"
done
echo "ok"
