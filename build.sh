#!/usr/bin/env bash
# Builds the programs into build/ (build/katsaus, build/salpo, build/lasu),
# installing the compiler and CMake first on a Debian machine that lacks them.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/packages.sh
# shellcheck disable=SC2086
need_packages $packages_build
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)" >/dev/null
