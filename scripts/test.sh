#!/usr/bin/env bash
# Installs what is missing, checks the formatting, then builds and runs every test through
# ctest twice: a plain build (build/), and a build under AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/, without the benchmarks), then the fuzz passes.
# Extra arguments go to both ctest runs. Any failure fails the script.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup-deps.sh"
"$root/scripts/check-format.sh"

plain="${BUILD_DIR:-$root/build}"
BUILD_DIR="$plain" "$root/scripts/build.sh"
(cd "$plain" && ctest --output-on-failure -j "$(nproc)" --timeout 300 "$@")

# Optimised (with line numbers for the reports): an unoptimised sanitizer build runs the
# suite several times slower.
asan="${ASAN_BUILD_DIR:-$root/build-asan}"
JOB_MEMORY_GB="${JOB_MEMORY_GB:-3}" BUILD_DIR="$asan" BUILD_TYPE="${ASAN_BUILD_TYPE:-RelWithDebInfo}" \
    CMAKE_EXTRA_ARGS="-DVESKO_SANITIZE=ON -DVESKO_BUILD_BENCH=OFF ${CMAKE_EXTRA_ARGS:-}" "$root/scripts/build.sh"
(cd "$asan" && ctest --output-on-failure -j "$(nproc)" --timeout 600 "$@")

if [[ -f "$root/tests/fuzz/run.sh" ]]; then
    bash "$root/tests/fuzz/run.sh"
fi
