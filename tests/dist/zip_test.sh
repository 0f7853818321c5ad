#!/usr/bin/env bash
# The Windows zip as cpack makes it: the three programs and the companion,
# stripped (no symbol table, no debugging sections), with the shipped
# setting in bin/, and the README and the licence.
#   zip_test.sh BUILD_DIR OBJDUMP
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
dir=$(ls -d "$work"/x/*/)
for file in bin/katsaus.exe bin/salpo.exe bin/salpo-asetus.exe bin/lasu.exe bin/salasana README.md LICENSE; do
  [ -f "$dir/$file" ] || fail "$(basename "$zip") lacks $file"
done
for exe in "$dir"/bin/*.exe; do
  "$objdump" -h "$exe" | grep -q '\.debug' && fail "$(basename "$exe") keeps debugging sections"
  "$objdump" -t "$exe" | grep -q '^\[ *[0-9]' && fail "$(basename "$exe") keeps its symbol table"
done
echo "$(basename "$zip"): stripped programs"
