#!/usr/bin/env bash
# Builds the fuzz targets in the sanitized build (scripts/build-asan.sh: clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs each one over its seed corpus and
# a fixed number of mutated inputs. Any crash, sanitizer report, leak or hang fails the run.
#
#   tests/fuzz/run.sh                 # every target, FUZZ_RUNS inputs each (default 2000)
#   FUZZ_RUNS=200000 tests/fuzz/run.sh font image   # longer, chosen targets
#
# ASAN_BUILD_DIR overrides the build folder (build-asan), FUZZ_JOBS the build's parallelism.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${ASAN_BUILD_DIR:-$root/build-asan}"
runs="${FUZZ_RUNS:-2000}"
all=(scene template font image wav gzip brotli base64 replay)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")

"$root/scripts/setup-deps.sh"
ASAN_BUILD_DIR="$build" BUILD_JOBS="${FUZZ_JOBS:-${BUILD_JOBS:-}}" "$root/scripts/build-asan.sh" \
  --target $(printf 'fuzz_%s ' "${targets[@]}")

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The targets' data folders go here too, so a target that dies leaves nothing behind.
export TMPDIR="$work"
failed=()
for t in "${targets[@]}"; do
  # New inputs go to a scratch folder so the committed seeds stay as they are.
  mkdir -p "$work/$t"
  log="$work/$t.log"
  start=$(date +%s)
  if (cd "$work" && "$build/fuzz/fuzz_$t" -runs="$runs" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
        -seed=1 -print_final_stats=0 "$work/$t" "$root/tests/fuzz/corpus/$t" >"$log" 2>&1); then
    echo "fuzz_$t: ok ($runs runs, $(( $(date +%s) - start ))s)"
  else
    echo "fuzz_$t: FAILED"
    tail -n 60 "$log"
    # Keep what crashed, for a regression seed.
    for f in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
      [ -e "$f" ] && cp "$f" "$build/" && echo "  input kept as $build/$(basename "$f")"
    done
    failed+=("$t")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]}"
  exit 1
fi
