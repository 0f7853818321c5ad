#!/usr/bin/env bash
# The portable core and the programs compile for a 16-bit freestanding
# target with no C library at all: the core sees only <cstdint>, <cstddef> and the
# five memory routines of <cstring>, the programs only <cstdint> and the
# platform headers. A file that reaches for anything more fails here. The
# library headers are the DOS build's own (platform/dos/include/).
#   check.sh SOURCE_DIR GENERATED_INCLUDE_DIR
set -euo pipefail
src=$1
generated=$2
clang=$(command -v clang++ || command -v clang++-14 || true)
if [ -z "$clang" ]; then
  echo "SKIP: ${0##*/}: clang++ is missing (apt-get install clang)"
  exit 77
fi
flags=(--target=i386-unknown-none-elf -m16 -march=i386 -std=c++20 -ffreestanding
  -fno-exceptions -fno-rtti -nostdlibinc -nostdinc++ -fsyntax-only -Wall -Werror -I "$src" -I "$generated")
status=0
for f in "$src"/platform/*.cpp "$src"/report/*.cpp "$src"/lock/*.cpp "$src"/lock/*/*.cpp \
  "$src"/filter/*.cpp; do
  "$clang" "${flags[@]}" -isystem "$src/platform/dos/include" "$f" || { echo "not freestanding: $f"; status=1; }
done
# A table of rows (platform/rows.h) that leaves a value out, names one
# twice or one past the last does not compile, on this target as well.
while IFS='|' read -r wrong why; do
  said=$(printf '%s\n' '#include "platform/rows.h"' 'enum Key { kA, kB };' \
    "constexpr auto kTable = Rows<Key, 2, int>::Of({$wrong});" |
    "$clang" "${flags[@]}" -x c++ - 2>&1) && { echo "a wrong table compiled: {$wrong}"; status=1; }
  [[ "$said" == *"$why"* ]] || { echo "{$wrong} stopped the build without naming $why: $said"; status=1; }
done <<'TABLES'
{kB, 2}|TableLeavesAValueOut
{kA, 1}, {kB, 2}, {kA, 3}|TableNamesAValueTwice
{kA, 1}, {kB, 2}, {static_cast<Key>(2), 3}|TableNamesAValueOutside
TABLES
if ! printf '%s\n' '#include "platform/rows.h"' 'enum Key { kA, kB };' \
  'constexpr auto kTable = Rows<Key, 2, int>::Of({{kB, 2}, {kA, 1}});' \
  'static_assert(kTable[kA] == 1 && kTable[kB] == 2);' | "$clang" "${flags[@]}" -x c++ -; then
  echo "a whole table did not compile"
  status=1
fi
# The programs' own files name no library header but <cstdint>.
for f in "$src"/report/* "$src"/lock/*.{cpp,h} "$src"/filter/*.{cpp,h}; do
  if grep -n '^#include <' "$f" | grep -v '<cstdint>'; then
    echo "more than the platform headers: $f"
    status=1
  fi
done
exit $status
