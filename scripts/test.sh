#!/usr/bin/env bash
# Installs what is missing, checks the formatting, then builds and runs every test through
# ctest twice: a plain build (build/), and a clang build under AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/, without the benchmarks), which also holds the fuzz
# targets of the fuzz passes. Extra arguments go to both ctest runs. Any failure fails the
# script.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup-deps.sh"
"$root/scripts/check-format.sh"

plain="${BUILD_DIR:-$root/build}"
BUILD_DIR="$plain" "$root/scripts/build.sh"
(cd "$plain" && ctest --output-on-failure -j "$(nproc)" --timeout 300 "$@")

asan="${ASAN_BUILD_DIR:-$root/build-asan}"
export ASAN_BUILD_DIR="$asan"
"$root/scripts/build-asan.sh"
# The window tests load SDL's D-Bus client and Mesa's GL driver, which leak at exit outside
# this code (and unload, so their frames cannot be suppressed by name): those tests run
# with leak checking off; every memory error is still reported.
(cd "$asan" && ctest --output-on-failure -j "$(nproc)" --timeout 600 -E '^FrontEndTest[.]' "$@")
(cd "$asan" && ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    ctest --output-on-failure -j "$(nproc)" --timeout 600 -R '^FrontEndTest[.]' "$@")

if [[ -f "$root/tests/fuzz/run.sh" ]]; then
    bash "$root/tests/fuzz/run.sh"
fi
