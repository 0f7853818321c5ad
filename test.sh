#!/usr/bin/env bash
# Builds and runs every test: a normal build with warnings as errors, the
# same tests under AddressSanitizer and UndefinedBehaviorSanitizer, and a
# bounded fuzzing run. Installs the test tools that are missing.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/packages.sh
need_packages cmake g++ make clang libclang-rt-14-dev googletest libgtest-dev libgmock-dev \
  tmux strace libvterm-dev libcrypt-dev cups cups-client
jobs=$(nproc)

run_suite() {  # build directory, extra CMake options...
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWARNINGS_AS_ERRORS=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600
}

echo "== Tests" >&2
run_suite build-test
echo "== Tests under AddressSanitizer and UndefinedBehaviorSanitizer" >&2
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_suite build-asan -DSANITIZE=ON
echo "== Fuzzing" >&2
tests/fuzz/run.sh "${FUZZ_SECONDS:-60}"
