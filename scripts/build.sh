#!/usr/bin/env bash
# Configures and builds the project into build/ (BUILD_DIR and BUILD_TYPE override).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
type="${BUILD_TYPE:-RelWithDebInfo}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="$type" ${CMAKE_EXTRA_ARGS:-} >/dev/null
cmake --build "$build" -j "$(nproc)" "$@"
