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
for f in "$src"/platform/*.cpp "$src"/report/*.cpp "$src"/lock/*.cpp "$src"/filter/*.cpp; do
  "$clang" "${flags[@]}" -isystem "$src/platform/dos/include" "$f" || { echo "not freestanding: $f"; status=1; }
done
# The programs' own files name no library header but <cstdint>.
for f in "$src"/report/* "$src"/lock/*.{cpp,h} "$src"/filter/*.{cpp,h}; do
  if grep -n '^#include <' "$f" | grep -v '<cstdint>'; then
    echo "more than the platform headers: $f"
    status=1
  fi
done
exit $status
