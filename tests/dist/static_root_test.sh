#!/usr/bin/env bash
# The statically linked KATSAUS and LASU, as built, on a machine with
# another C library: a Debian root of another release than the one they
# were built on (Debian 12's programs on Debian 13, 13's on 12), the base
# system only, from a tarball .ci/run made. Run in C, C.UTF-8,
# fi_FI.UTF-8, fi_FI.ISO-8859-1 and fi_FI.ISO-8859-15 (the locales need not
# be generated: the programs read no locale data, and what went wrong
# before was the C library's own conversion modules, found by the set's
# name alone), each checks the report to a file and to a terminal, the
# help, and a full disk. Needs root (chroot).
#   static_root_test.sh ROOT_TARBALL BUILD_DIR
set -euo pipefail
tarball=$1 build=$2
[ "$(id -u)" -eq 0 ] || { echo "SKIP: ${0##*/}: needs root (chroot)"; exit 77; }
command -v script > /dev/null || { echo "SKIP: ${0##*/}: script (bsdutils) is not installed"; exit 77; }
root=$(mktemp -d /var/tmp/katsaus-static.XXXXXX)
out=$(mktemp -d "${TMPDIR:-/tmp}/katsaus-static-out.XXXXXX")
trap 'rm -rf --one-file-system "$root" "$out"' EXIT
tar -C "$root" -xzf "$tarball"
mkdir -p "$root/opt/ksl"
cp "$build/katsaus" "$build/lasu" "$root/opt/ksl/"
fails=0
fail() { echo "FAIL: $*" >&2; fails=$((fails + 1)); }

# The program run in the root with only LANG and PATH, from /tmp, with the
# standard handles the caller gives.
run() {  # locale, program, words...
  local locale=$1
  shift
  chroot "$root" /usr/bin/env -i LANG="$locale" PATH=/opt/ksl:/usr/bin:/bin /bin/sh -c 'cd /tmp && exec "$@"' sh "$@"
}

# The help as this machine's run of the same program writes it.
"$build/lasu" '?' > "$out/help.expected"

for locale in C C.UTF-8 fi_FI.UTF-8 fi_FI.ISO-8859-1 fi_FI.ISO-8859-15; do
  # ä in the locale's set (C is taken as UTF-8).
  case $locale in *8859*) a=$'\xe4' ;; *) a=$'\xc3\xa4' ;; esac
  status=0
  run "$locale" katsaus > "$out/report" || status=$?
  [ "$status" -eq 0 ] || fail "$locale: katsaus to a file ended with $status"
  lines=$(grep -c $'\r$' "$out/report" || true)
  entries=$(grep -ac '^                 Muuttuja ' "$out/report" || true)
  { [ "$lines" -eq $((18 + entries)) ] && [ "$entries" -ge 2 ]; } ||
    fail "$locale: the report to a file has $lines lines ($entries entries)"
  grep -aq $'^                P\x84iv\x84m\x84\x84r\x84 on [0-9]' "$out/report" ||
    fail "$locale: no date line in code page 437 in the file"
  tail -c 2 "$out/report" | cmp -s - <(printf '\r\n') || fail "$locale: the report to a file is cut short"

  status=0
  script -qefc "chroot '$root' /usr/bin/env -i LANG='$locale' PATH=/opt/ksl /opt/ksl/katsaus" \
    "$out/terminal" < /dev/null > /dev/null || status=$?
  [ "$status" -eq 0 ] || fail "$locale: katsaus to a terminal ended with $status"
  grep -aq "P${a}iv${a}m${a}${a}r${a} on [0-9]" "$out/terminal" ||
    fail "$locale: the terminal did not get the date line in the locale's set"
  grep -aq '^=\{78\}'$'\r' "$out/terminal" || fail "$locale: the terminal did not get the closing rule"

  status=0
  run "$locale" lasu '?' > "$out/help" || status=$?
  [ "$status" -eq 0 ] || fail "$locale: lasu ? ended with $status"
  cmp -s "$out/help.expected" "$out/help" || fail "$locale: lasu ? wrote other bytes than here"

  status=0
  echo x | run "$locale" lasu > /dev/full 2> "$out/err" || status=$?
  [ "$status" -eq 101 ] || fail "$locale: lasu to a full disk ended with $status"
  grep -aqx "LASU: tulostus keskeytyi, virhe 101: levy on t${a}ynn${a}" "$out/err" ||
    fail "$locale: lasu to a full disk said: $(cat "$out/err")"

  status=0
  run "$locale" katsaus > /dev/full 2> "$out/err" || status=$?
  [ "$status" -eq 101 ] || fail "$locale: katsaus to a full disk ended with $status"
  grep -aqx "KATSAUS: raportti keskeytyi, virhe 101: levy on t${a}ynn${a}" "$out/err" ||
    fail "$locale: katsaus to a full disk said: $(cat "$out/err")"
done
[ "$fails" -eq 0 ] || { echo "$fails checks failed" >&2; exit 1; }
echo "katsaus and lasu as built run on $(. "$root/etc/os-release" && echo "$PRETTY_NAME"), $(chroot "$root" /usr/bin/ldd --version | head -1)"
