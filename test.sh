#!/usr/bin/env bash
# Builds and runs every test: a normal build with warnings as errors, the
# same tests under AddressSanitizer and UndefinedBehaviorSanitizer, the
# Debian package checked by lintian and built twice to the same bytes, a
# bounded fuzzing run, the DOS build in DOSBox and the Windows build under
# Wine. Each stage is a CTest tree, its tests labelled by folder (ctest -L
# lock, -L dos, ...). The packages each stage needs are listed and installed
# in scripts/packages.sh. A test that cannot run as this user (one needs
# root) is reported as skipped, with its reason. A stage that fails does
# not end the run: the stages after it run too, the failed ones are named
# at the end, and the run ends with 1.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/packages.sh
# shellcheck disable=SC2086
need_packages $packages_test
# Two locales whose names give no character set (Latin-1 and Latin-9 in
# glibc), for the tests of the terminal's set; without them those tests skip.
if [ "$(id -u)" -eq 0 ]; then
  for l in fi_FI:ISO-8859-1 fi_FI@euro:ISO-8859-15; do
    locale -a 2>/dev/null | grep -x "${l%%:*}" >/dev/null || localedef -i "${l%%:*}" -f "${l#*:}" "${l%%:*}" ||
      echo "Could not generate the locale ${l%%:*}" >&2
  done
fi
jobs=$(nproc)

run_suite() {  # build directory, extra CMake options... [-- ctest options...]
  local dir=$1 options=()
  shift
  while [ $# -gt 0 ] && [ "$1" != -- ]; do options+=("$1"); shift; done
  [ $# -eq 0 ] || shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWARNINGS_AS_ERRORS=ON "${options[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs"
  tests "$dir" -j "$jobs" --timeout 600 "$@"
}

# Every skip with its reason, gathered as the stages run and shown again at
# the end of the run, passed or not.
skip_log=$(mktemp)
failed=()
finish() {
  local rc=$?
  if [ -s "$skip_log" ]; then
    echo "== Skipped, with the reason" >&2
    cat "$skip_log" >&2
  fi
  rm -f "$skip_log"
  if [ ${#failed[@]} -gt 0 ]; then
    echo "== Failed: ${#failed[@]} stage(s)" >&2
    printf '   %s\n' "${failed[@]}" >&2
    [ "$rc" -ne 0 ] || rc=1
  fi
  exit "$rc"
}
trap finish EXIT

# stage TITLE FUNCTION: runs one stage in a subshell of its own, stopping it
# at its first failing command; a failed stage is named in the list the run
# ends with, and the next stage runs all the same. (The subshell is run
# outside any condition: bash ignores set -e in a condition's subshell.)
stage() {
  local title=$1 rc
  shift
  echo "== $title" >&2
  set +e
  (set -e; "$@")
  rc=$?
  set -e
  # Interrupted (Ctrl-C): the run ends here.
  [ "$rc" -ne 130 ] || exit 130
  if [ "$rc" -ne 0 ]; then
    echo "== FAILED (exit $rc): $title" >&2
    failed+=("$title")
  fi
}

# tests DIR [ctest options]: ctest in DIR, its report kept for skip_reasons;
# the skips count also when a test failed.
tests() {
  local dir=$1 rc=0
  shift
  ctest --test-dir "$dir" --output-on-failure "$@" | tee "$dir/ctest.out" || rc=$?
  skip_reasons "$dir" | tee -a "$skip_log" >&2
  return "$rc"
}

# skip_reasons DIR: the reasons of the tests that ctest counted as skipped
# in DIR, one line each. Every skipping test prints one line "SKIP: <test>: <reason>" (a
# script its file's name, a GoogleTest test its own: tests/support/
# skip_line.cpp) before it ends with 77, and LastTest.log keeps every
# test's output: one grep collects them, each line once (a GoogleTest
# program's run whole prints its skipped tests' lines again). Skips that
# ctest counted beyond those lines are named as without a reason.
skip_reasons() {
  local dir=$1 log=$1/Testing/Temporary/LastTest.log suite skipped reasons given
  [ -f "$dir/ctest.out" ] && [ -f "$log" ] || return 0
  suite=$(basename "$dir")
  skipped=$(grep -c ' (Skipped)$' "$dir/ctest.out") || true
  [ "$skipped" -gt 0 ] || return 0
  reasons=$(grep -a '^SKIP: ' "$log" | sort -u | sed "s/^SKIP: /SKIP: $suite: /") || true
  [ -z "$reasons" ] || echo "$reasons"
  given=$(printf '%s' "$reasons" | grep -c '^SKIP: ') || true
  [ "$given" -ge "$skipped" ] ||
    echo "SKIP: $suite: $((skipped - given)) more test(s) skipped: (no reason given)"
}

# configure DIR TOOLCHAIN OPTIONS...: a tree of its own for a cross build; the
# toolchain file is given only to a new tree (CMake keeps it, and says it
# was not used when it is given again).
configure() {
  local dir=$1 toolchain=$2
  shift 2
  if [ -f "$dir/CMakeCache.txt" ]; then
    cmake -S . -B "$dir" "$@" >/dev/null
  else
    cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$toolchain" "$@" >/dev/null
  fi
}

# The native tree runs every test: the programs' and the platform's suites,
# each GoogleTest program also run whole (label "whole"), the Debian package
# with lintian and built again to the same bytes ("package"), and a bounded
# fuzzing run ("fuzz"). The sanitizer tree runs them again but the last two.
native_stage() {
  run_suite build-test
}
sanitizer_stage() {
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_suite build-asan -DSANITIZE=ON \
    -- -LE 'package|fuzz'
}

dos_stage() {
  stage_ready dos "the DOS stage" || return 0
  configure build-dos cmake/dos.cmake -DWARNINGS_AS_ERRORS=ON
  cmake --build build-dos -j "$jobs"
  tests build-dos -j "$jobs" --timeout 300
}

windows_stage() {
  stage_ready windows "the Windows stage" || return 0
  export WINEPREFIX=$PWD/build-win/wine
  mkdir -p "$WINEPREFIX"
  # The prefix is made first, and wineboot's work is waited for to its end:
  # wineboot returns while the services it started still run and the
  # registry is still to be written. (A server an earlier run left for this
  # prefix is ended first, or the wait would never end.) Then Wine's server
  # is started to stay, and stopped when the stage ends: left to itself it
  # outlives each test and ctest waits for it.
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  WINEDEBUG=-all /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
  /usr/lib/wine/wineserver -w
  trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
  /usr/lib/wine/wineserver -p
  # The first program of a new server starts Wine's services (Wine 10's
  # winedevice.exe among them), which live as long as the server and keep
  # that program's standard handles open: started here with none of the
  # tests' pipes, so that ctest does not wait for them after a test.
  WINEDEBUG=-all /usr/lib/wine/wine64 cmd.exe /c exit >/dev/null 2>&1 </dev/null || true
  configure build-win cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release -DWARNINGS_AS_ERRORS=ON
  cmake --build build-win -j "$jobs"
  tests build-win --timeout 300
}

stage "Tests" native_stage
stage "Tests under AddressSanitizer and UndefinedBehaviorSanitizer" sanitizer_stage
stage "DOS build, tests in DOSBox" dos_stage
stage "Windows build, tests under Wine" windows_stage
