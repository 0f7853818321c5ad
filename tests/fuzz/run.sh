#!/usr/bin/env bash
# Builds the platform fuzz target with clang's libFuzzer and runs it for a
# bounded time (seconds: the word, else FUZZ_SECONDS, else 60). Fails on the
# first crash or broken rule.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-${FUZZ_SECONDS:-60}}
out=build-fuzz
mkdir -p "$out/corpus"
# The target's sources come from the build file (tests/fuzz/CMakeLists.txt).
{ cmake -S . -B "$out" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug &&
  cmake --build "$out" --target fuzz_platform -j "$(nproc)"; } >"$out/build.log" 2>&1 ||
  { tail -40 "$out/build.log"; exit 1; }
"$out/fuzz_platform" -max_total_time="$seconds" -max_len=1024 -print_final_stats=0 \
  "$out/corpus" 2>"$out/fuzz.log" || { tail -40 "$out/fuzz.log"; exit 1; }
grep -E '^Done|#[0-9]+.*DONE' "$out/fuzz.log" | tail -1 || true
echo "fuzzing: no failure in ${seconds} s"
