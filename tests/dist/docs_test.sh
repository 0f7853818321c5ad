#!/usr/bin/env bash
# What a reader of the documents would notice:
# - a man page that breaks a word with a hyphen of its own at a line end
#   (MANWIDTH=80, as man shows it): each hyphen ending a line, joined with
#   the next line's first word, must stand so in the same page set on lines
#   too wide to break, where the words are as written;
# - a man page that warns (a glyph the output lacks, a bad request), set
#   by man in every locale of C, C.UTF-8, fi_FI.UTF-8 and fi_FI that the
#   machine has, and by groff on each device those locales use;
# - a README link to a file that is not there, a lock screen in the README
#   other than the one the console and DOS tests hold the programs to, and
#   DOS bounds in doc/dos.md other than those tests/dos/size_test.sh holds
#   the build to, and a list of Linux's answers in doc/porting.md other
#   than the functions platform/linux/ defines.
#   docs_test.sh SOURCE_DIR MAN_DIR   (MAN_DIR: the configured pages)
set -euo pipefail
src=$1 pages=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/ksl-docs-XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
command -v man > /dev/null && command -v groff > /dev/null \
  || { echo "SKIP: ${0##*/}: man and groff are not installed (man-db)" >&2; exit 77; }

# The hyphens at line ends in FILE, each as "fragment-word" with the word
# that starts the next line.
line_end_hyphens() {
  sed 's/\xe2\x80\x90/-/g' "$1" | awk '
    held != "" { if (match($0, /^[[:space:]]*[[:alnum:]]+/)) { w = substr($0, RSTART, RLENGTH); sub(/^[[:space:]]+/, "", w); print held w }
                 held = "" }
    match($0, /[[:alnum:]]+-$/) { held = substr($0, RSTART, RLENGTH) }'
}

for page in "$pages"/*.1; do
  name=$(basename "$page")
  for locale in C C.UTF-8; do
    LC_ALL=$locale MANWIDTH=80 man -l "$page" > "$work/narrow" 2> /dev/null
    LC_ALL=$locale MANWIDTH=2000 man -l "$page" 2> /dev/null | sed 's/\xe2\x80\x90/-/g' | tr -s ' ' > "$work/wide"
    [ -s "$work/narrow" ] || fail "$name: man set nothing in $locale"
    while IFS= read -r joined; do
      grep -qF -- "$joined" "$work/wide" || fail "$name hyphenates in $locale: ${joined%%-*}- ${joined#*-}"
    done < <(line_end_hyphens "$work/narrow")
  done

  # No warning from man or troff in any locale the machine has.
  for locale in C C.UTF-8 fi_FI.UTF-8 fi_FI; do
    locale -a 2> /dev/null | sed 's/utf8$/UTF-8/' | grep -qxF "$locale" || continue
    LC_ALL=$locale MANWIDTH=80 man -l "$page" 2> "$work/err" > /dev/null
    [ ! -s "$work/err" ] || fail "$name warns in $locale: $(head -3 "$work/err" | tr '\n' ' ')"
  done
  # The devices of those locales (ASCII, Latin-1, UTF-8), with every
  # warning on, as man's nroff sets them.
  for device in ascii latin1 utf8; do
    groff -mtty-char -man -t -T"$device" -ww -z "$page" 2> "$work/err"
    [ ! -s "$work/err" ] || fail "$name warns on $device: $(head -3 "$work/err" | tr '\n' ' ')"
  done
done

# Every relative link in the README and doc/ leads to a file of the tree.
for doc in "$src"/README.md "$src"/doc/*.md; do
  while IFS= read -r target; do
    target=${target%%#*}
    [ -n "$target" ] || continue
    [ -e "$(dirname "$doc")/$target" ] || fail "${doc#"$src"/} links to $target, which is not there"
  done < <(grep -o '\]([^)]*)' "$doc" | sed 's/^](//; s/)$//' | grep -v '^[a-z]*://' || true)
done

# The README's picture of the lock screen is the screen's fixture, row for row.
awk 'prev ~ /^```$/ && /^╔/ { on = 1 } on && /^```$/ { exit } on { print } { prev = $0 }' \
  "$src/README.md" > "$work/picture"
cmp -s "$work/picture" "$src/tests/support/lock_screen.txt" \
  || fail "the README's lock screen is not tests/support/lock_screen.txt ($(wc -l < "$work/picture") rows)"

# doc/dos.md's table of bounds is size_test.sh's: "| `NAME.EXE` | N KB | M KB |".
sed -n 's/^| `\([A-Z]*\)\.EXE` | \([0-9]*\) KB | \([0-9]*\) KB |$/\1 \2 \3/p' "$src/doc/dos.md" | sort > "$work/said"
sed -n "/<<'LIST'$/,/^LIST$/p" "$src/tests/dos/size_test.sh" | awk 'NF == 4 { print $1, $2, $3 }' | sort > "$work/held"
[ -s "$work/held" ] || fail "no bounds found in tests/dos/size_test.sh"
cmp -s "$work/said" "$work/held" || fail "doc/dos.md gives other DOS bounds than size_test.sh: $(paste -sd, "$work/said")"

# doc/porting.md's table names the functions that platform/linux/ defines
# for the rest of the backend, no more and no fewer.
grep -h -E '^[A-Za-z][^(]*[ *&][A-Z][A-Za-z0-9]*\(.*\{' "$src"/platform/linux/*.cpp | grep -v '^static' |
  sed -E 's/^[^(]*[ *&]([A-Z][A-Za-z0-9]*)\(.*/\1/' | sort > "$work/defined"
grep '^| `' "$src/doc/porting.md" | cut -d'|' -f2 | grep -o '`[A-Z][A-Za-z0-9]*()`' | tr -d '`()' | sort > "$work/listed"
[ -s "$work/defined" ] || fail "no functions found in platform/linux/"
cmp -s "$work/defined" "$work/listed" ||
  fail "doc/porting.md lists other functions than platform/linux/ defines: $(diff "$work/listed" "$work/defined" | grep '^[<>]' | paste -sd' ')"

[ "$failed" -eq 0 ] || exit 1
echo "the man pages set clean, the documents agree with the tree"
