#!/usr/bin/env bash
# Configures and builds the project into build/ (BUILD_DIR and BUILD_TYPE override).
# Parallel jobs: one per core, but no more than the memory allows (JOB_MEMORY_GB per job,
# 2 by default; the sanitizer build asks for more); BUILD_JOBS sets the count outright.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
type="${BUILD_TYPE:-RelWithDebInfo}"
jobs="${BUILD_JOBS:-}"
if [ -z "$jobs" ]; then
  jobs="$(nproc)"
  mem_kb="$(awk '/^MemTotal:/ {print $2}' /proc/meminfo 2>/dev/null || echo 0)"
  per_job_kb=$(( ${JOB_MEMORY_GB:-2} * 1024 * 1024 ))
  if [ "$mem_kb" -gt 0 ]; then
    by_memory=$(( mem_kb / per_job_kb ))
    [ "$by_memory" -lt 1 ] && by_memory=1
    [ "$by_memory" -lt "$jobs" ] && jobs="$by_memory"
  fi
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="$type" ${CMAKE_EXTRA_ARGS:-} >/dev/null
cmake --build "$build" -j "$jobs" "$@"
