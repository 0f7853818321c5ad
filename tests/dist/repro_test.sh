#!/usr/bin/env bash
# Every package comes out byte for byte the same when it is built again from
# another folder at another time: the package the other tests built is
# compared with cmp to one built now from a fresh copy of the source tree
# (new file times, a path of another length). When they differ, diffoscope
# shows where, or cmp and the zip listings do without it.
#   repro_test.sh deb [SOURCE_DIR]   the .deb files that deb_test.sh left in build-deb/
#   repro_test.sh zip BUILD_DIR      the zip that cpack makes of a configured tree
#                                    (the Windows or the DOS one)
set -euo pipefail
kind=$1
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d "${TMPDIR:-/tmp}/ksl-repro-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The files of the source tree, without what .gitignore names, copied with
# the current time as their time.
copy_tree() {  # source folder, target folder
  mkdir -p "$2"
  if git -C "$1" rev-parse --show-toplevel > /dev/null 2>&1; then
    git -C "$1" ls-files -z --cached --others --exclude-standard \
      | tar -C "$1" --null -T - -cf - | tar -C "$2" -m -xf -
  else
    tar -C "$1" --exclude=./build --exclude='./build-*' --exclude=./.git -cf - . | tar -C "$2" -m -xf -
  fi
}

# The copy has no git history, so its build is given the time that the
# source tree's own build takes from its last commit.
commit_time() {  # source folder
  if [ -z "${SOURCE_DATE_EPOCH-}" ] && git -C "$1" log -1 --format=%ct > "$work/epoch" 2>/dev/null; then
    export SOURCE_DATE_EPOCH=$(cat "$work/epoch")
  fi
}

same() {  # first file, second file
  cmp "$1" "$2" && return 0
  if command -v diffoscope > /dev/null; then
    diffoscope --text - "$1" "$2" | head -200 >&2 || true
  else
    cmp -l "$1" "$2" | head -20 >&2 || true
    case $1 in *.zip) diff <(unzip -lv "$1") <(unzip -lv "$2") >&2 || true ;; esac
  fi
  fail "$(basename "$1") differs when built again elsewhere"
}

case $kind in
deb)
  src=$(realpath "${2:-$here/../..}")
  version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
  ls "$src"/build-deb/*_"$version"_*.deb > "$work/debs" 2>/dev/null || fail "no .deb in $src/build-deb: run deb_test.sh first"
  tree=$work/elsewhere/katsaus-salpo-lasu-$version
  copy_tree "$src" "$tree"
  (cd "$tree" && dpkg-buildpackage -us -uc -b) > "$work/build.log" 2>&1 \
    || { tail -40 "$work/build.log" >&2; fail "dpkg-buildpackage failed"; }
  while read -r deb; do
    same "$deb" "$work/elsewhere/$(basename "$deb")"
    echo "$(basename "$deb"): the same when built again"
  done < "$work/debs"
  ;;
zip)
  build=$(realpath "$2")
  src=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
  toolchain=$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "$build/CMakeCache.txt")
  type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
  cpack --config "$build/CPackConfig.cmake" -B "$work/first" > "$work/first.log" 2>&1 \
    || { cat "$work/first.log" >&2; fail "cpack failed in $build"; }
  tree=$work/a/folder/of/another/length
  copy_tree "$src" "$tree"
  commit_time "$src"
  cmake -S "$tree" -B "$tree/build" -DCMAKE_TOOLCHAIN_FILE="$tree/${toolchain#"$src"/}" \
    -DCMAKE_BUILD_TYPE="$type" -DBUILD_TESTS=OFF > "$work/again.log" 2>&1 \
    && cmake --build "$tree/build" -j "$(nproc)" >> "$work/again.log" 2>&1 \
    && cpack --config "$tree/build/CPackConfig.cmake" -B "$work/again" >> "$work/again.log" 2>&1 \
    || { tail -40 "$work/again.log" >&2; fail "the build in another folder failed"; }
  for zip in "$work"/first/*.zip; do
    same "$zip" "$work/again/$(basename "$zip")"
    echo "$(basename "$zip"): the same when built again"
  done
  ;;
*) fail "usage: repro_test.sh deb [SOURCE_DIR] | zip BUILD_DIR" ;;
esac
