#!/usr/bin/env bash
# cmake --install puts every file under the prefix the tree was configured
# for (staged here with DESTDIR), the lock's setting where the program looks,
# man pages that name that place and carry one date; an install under a
# different --prefix is refused before anything is copied.
#   install_test.sh BUILD_DIR PREFIX SETTING_DIR MANUAL_DATE
set -euo pipefail
build=$1 prefix=$2 setting=$3 date=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/ksl-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR=$work/stage cmake --install "$build" > "$work/log" || { cat "$work/log"; fail "install failed"; }
root=$work/stage
for program in katsaus salpo salpo-asetus lasu lasu-utf8; do
  [ -x "$root$prefix/bin/$program" ] || fail "no $prefix/bin/$program"
  [ -f "$root$prefix/share/man/man1/$program.1" ] || fail "no man page for $program"
done
[ -f "$root$setting/salasana" ] || fail "the setting is not in $setting"
# Nothing lies outside the prefix but the setting's folder.
extra=$(cd "$root" && find . -type f | grep -v "^\.$prefix/" | grep -v "^\.$setting/" || true)
[ -z "$extra" ] || fail "installed outside $prefix: $extra"

man=$root$prefix/share/man/man1
grep -q "^\.I $setting/salasana\$" "$man/salpo.1" || fail "salpo(1) does not name $setting/salasana"
! grep -l '@[A-Z_]*@' "$man"/*.1 || fail "a man page keeps a placeholder"
dates=$(sed -n 's/^\.TH [^ ]* 1 \([^ ]*\) .*/\1/p' "$man"/*.1 | sort -u)
[ "$dates" = "$date" ] || fail "the man pages are dated differently: $dates"

# The installed lasu-utf8 takes the LASU beside it.
printf '\303\244\n' | PATH=/usr/bin:/bin "$root$prefix/bin/lasu-utf8" | od -An -tu1 | tr -s ' ' \
  | grep -q '^ 27 69 27 40 56 85 204 13 10 27 69$' || fail "the installed lasu-utf8 does not print through lasu"
[[ $("$root$prefix/bin/lasu-utf8" --version) =~ ^lasu-utf8\ \(LASU\)\ [0-9.]+$ ]] \
  || fail "lasu-utf8 --version: $("$root$prefix/bin/lasu-utf8" --version)"

# salpo-asetus answers --help and --version, alone on the command line, on
# standard output (in the locale's characters, plain line feeds) without
# asking anything.
help=$(LC_ALL=C.UTF-8 "$root$prefix/bin/salpo-asetus" --help < /dev/null) \
  || fail "salpo-asetus --help did not end with 0"
[[ $help == 'Käyttö: salpo-asetus '* ]] || fail "salpo-asetus --help shows no usage: $help"
[[ $help == *"man salpo-asetus" ]] || fail "salpo-asetus --help does not end as it should"
[[ $help != *$'\r'* ]] || fail "salpo-asetus --help writes carriage returns"
[[ $("$root$prefix/bin/salpo-asetus" --version < /dev/null) =~ ^salpo-asetus\ \(SALPO\)\ [0-9.]+$ ]] \
  || fail "salpo-asetus --version"

# Another prefix at install time: refused, with the way to do it, and
# nothing copied.
if cmake --install "$build" --prefix "$work/other" > "$work/log" 2>&1; then
  fail "an install under another prefix was not refused"
fi
said=$(tr -s ' \n' '  ' < "$work/log")
[[ $said == *"configured for the prefix $prefix"* ]] || { cat "$work/log"; fail "the refusal does not say why"; }
[[ $said == *"-DCMAKE_INSTALL_PREFIX=$work/other"* ]] || fail "the refusal does not say what to do"
[ ! -e "$work/other" ] || fail "the refused install copied files"
echo "installed where configured; another prefix refused"
