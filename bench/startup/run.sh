#!/usr/bin/env bash
# Whole-process start-up of vesko-game, each run on a fresh data folder, next to the
# do-nothing program linked with the same libraries (bench_startup_trivial): the two run in
# turn, RUNS times each after a warm-up, and the medians and their ratio are printed.
# Usage: bench/startup/run.sh [RUNS] [GAME ARGUMENTS...]   (build first: scripts/build.sh)
# The default arguments are --headless --frames 1; --headless --scene Game --frames 1 times
# the start-up to the first frame of the round.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD_DIR:-$root/build}"
game="$build/bin/vesko-game"
trivial="$build/bench/bench_startup_trivial"
runs="${1:-30}"
shift || true
args=("$@")
[ ${#args[@]} -eq 0 ] && args=(--headless --frames 1)
for exe in "$game" "$trivial"; do
  [ -x "$exe" ] || { echo "bench: $exe missing: run scripts/build.sh" >&2; exit 1; }
done
exec python3 - "$runs" "$game" "$trivial" "${args[@]}" <<'PY'
import shutil, statistics, subprocess, sys, tempfile, time

runs, game, trivial, args = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4:]

def once(cmd):
    start = time.perf_counter()
    subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start

def game_once():
    data = tempfile.mkdtemp(prefix="vesko-startup-")
    try:
        return once([game, *args, "--data-dir", data])
    finally:
        shutil.rmtree(data, ignore_errors=True)

game_once(), once([trivial])  # warm the page cache
g, t = [], []
for _ in range(runs):
    g.append(game_once())
    t.append(once([trivial]))
mg, mt = statistics.median(g), statistics.median(t)
print(f"vesko-game {' '.join(args)}: median {mg * 1000:.1f} ms (min {min(g) * 1000:.1f}, max {max(g) * 1000:.1f})")
print(f"trivial program, same libraries: median {mt * 1000:.1f} ms (min {min(t) * 1000:.1f}, max {max(t) * 1000:.1f})")
print(f"ratio of the medians: {mg / mt:.2f}x over {runs} runs each")
PY
