#!/usr/bin/env bash
# Builds and runs every test: a normal build with warnings as errors, the
# same tests under AddressSanitizer and UndefinedBehaviorSanitizer, the
# Debian package checked by lintian and built twice to the same bytes, a
# bounded fuzzing run and the Windows
# build under Wine. Installs the test tools that are missing. A test that
# cannot run as this user (one needs root) is reported as skipped.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/packages.sh
need_packages cmake g++ make clang libclang-rt-14-dev googletest libgtest-dev libgmock-dev \
  tmux strace less libvterm-dev libcrypt-dev cups cups-client locales \
  build-essential debhelper devscripts lintian diffoscope-minimal
# Two locales whose names give no character set (Latin-1 and Latin-9 in
# glibc), for the tests of the terminal's set; without them those tests skip.
if [ "$(id -u)" -eq 0 ]; then
  for l in fi_FI:ISO-8859-1 fi_FI@euro:ISO-8859-15; do
    locale -a 2>/dev/null | grep -x "${l%%:*}" >/dev/null || localedef -i "${l%%:*}" -f "${l#*:}" "${l%%:*}" ||
      echo "Could not generate the locale ${l%%:*}" >&2
  done
fi
jobs=$(nproc)

run_suite() {  # build directory, extra CMake options...
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWARNINGS_AS_ERRORS=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600
  skip_reasons "$dir"
}

skip_reasons() {  # build directory: ctest names a skipped test, the test says why
  grep -h '^SKIP: ' "$1/Testing/Temporary/LastTest.log" >&2 || true
}

echo "== Tests" >&2
run_suite build-test
# ctest runs each test in a process of its own; each test program must also
# pass run whole, its tests one after another in one process.
echo "== Each test program run whole" >&2
for program in build-test/tests/*/*_tests; do
  "$program" --gtest_brief=1 > "$program.whole.log" 2>&1 || { cat "$program.whole.log"; exit 1; }
done
echo "== Tests under AddressSanitizer and UndefinedBehaviorSanitizer" >&2
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_suite build-asan -DSANITIZE=ON
echo "== Debian package, checked by lintian" >&2
tests/dist/deb_test.sh
echo "== Debian package built again elsewhere, the same bytes" >&2
tests/dist/repro_test.sh deb
echo "== Fuzzing" >&2
tests/fuzz/run.sh "${FUZZ_SECONDS:-60}"

echo "== DOS build, tests in DOSBox" >&2
if [ "$(id -u)" -ne 0 ] && ! command -v dosbox >/dev/null; then
  echo "Skipped: needs dosbox, lld, faketime, openssl, xvfb and xdotool (apt-get install as root)." >&2
else
  need_packages dosbox lld faketime openssl xvfb xdotool zip diffoscope-minimal
  cmake -S . -B build-dos -DCMAKE_TOOLCHAIN_FILE=cmake/dos.cmake -DWARNINGS_AS_ERRORS=ON >/dev/null
  cmake --build build-dos -j "$jobs"
  ctest --test-dir build-dos --output-on-failure -j "$jobs" --timeout 300
fi

echo "== Windows build, tests under Wine" >&2
if [ "$(id -u)" -ne 0 ] && ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  echo "Skipped: needs g++-mingw-w64-x86-64-posix and wine64 (apt-get install as root)." >&2
  exit 0
fi
need_packages g++-mingw-w64-x86-64-posix wine64 zip diffoscope-minimal
export WINEPREFIX=$PWD/build-win/wine
mkdir -p "$WINEPREFIX"
# Wine's server is started first and stopped at the end: left to itself it
# outlives the tests and ctest waits for it.
/usr/lib/wine/wineserver -p
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
WINEDEBUG=-all /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DWARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build-win -j "$jobs"
ctest --test-dir build-win --output-on-failure --timeout 300
skip_reasons build-win
