#!/usr/bin/env bash
# Configures and builds the sanitized build (ASAN_BUILD_DIR, build-asan/ by default): clang,
# AddressSanitizer and UndefinedBehaviorSanitizer, the tests and the libFuzzer targets of
# tests/fuzz/ over the same layer objects, no benchmarks. ASAN_BUILD_TYPE sets the build type
# (RelWithDebInfo: an unoptimised sanitizer build runs the suite several times slower).
# Arguments go to the build, as with scripts/build.sh.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ASAN_BUILD_DIR:-$root/build-asan}"
# A folder configured by another compiler cannot be switched in place.
if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$build/CMakeCache.txt"; then
  echo "build-asan: $build was configured for another compiler; configuring it again for clang"
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
# Sanitized builds take about 3 GB a job at their peak.
CC=clang CXX=clang++ JOB_MEMORY_GB="${JOB_MEMORY_GB:-3}" BUILD_DIR="$build" \
  BUILD_TYPE="${ASAN_BUILD_TYPE:-RelWithDebInfo}" \
  CMAKE_EXTRA_ARGS="-DVESKO_FUZZ=ON -DVESKO_BUILD_BENCH=OFF ${CMAKE_EXTRA_ARGS:-}" \
  "$root/scripts/build.sh" "$@"
