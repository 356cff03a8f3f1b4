#!/usr/bin/env bash
# Plays the game in its window under a private Xvfb as a person would, with taps and drags
# sent through the X server by xdotool, and records the session; then replays the record
# headless to its digests. For checking that a windowed session (measured frame times,
# real pointer events) replays exactly:
#
#   tools/record-window-session.sh OUT.vreplay [SECONDS]     # 180 s by default
#
# VESKO_BIN overrides the folder of vesko-game (build/bin).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${VESKO_BIN:-$root/build/bin}"
[ $# -ge 1 ] || { echo "usage: $0 OUT.vreplay [SECONDS]" >&2; exit 2; }
out="$(realpath -m "$1")"
seconds="${2:-180}"

if [ -z "${VESKO_IN_XVFB:-}" ]; then
  export VESKO_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$out" "$seconds"
fi

data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
# The desktop host's advert overlays are drawn on the host's side, which a replay does not
# call (it answers from the record): the session runs with adverts that end by themselves.
LIBGL_ALWAYS_SOFTWARE=1 "$bin/vesko-game" --data-dir "$data" --no-audio --server http://127.0.0.1:9/ \
  --adverts instant --seconds "$seconds" --record "$out" >"$data/log" 2>&1 &
game=$!

window=""
for _ in $(seq 200); do
  window="$(xdotool search --name '^Vesko$' 2>/dev/null | head -1 || true)"
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "record-window-session: the game's window did not appear" >&2; cat "$data/log"; exit 1; }

# Window points (540x960): the home overlay's start control, then a finger held near the
# middle and dragged about, as a player steers the hole; now and then a tap lower down
# (the battle's fire control and the outcome panel's buttons sit there).
press() { xdotool mousemove --window "$window" "$1" "$2" mousedown 1 2>/dev/null || true; }
move() { xdotool mousemove --window "$window" "$1" "$2" 2>/dev/null || true; }
lift() { xdotool mouseup 1 2>/dev/null || true; }
round=0
while kill -0 "$game" 2>/dev/null; do
  round=$((round + 1))
  press 270 597; sleep 0.15; lift; sleep 0.3
  press 270 700
  for step in 1 2 3 4 5 6 7 8; do
    dx=$(( (round * 37 + step * 53) % 240 - 120 ))
    dy=$(( (round * 29 + step * 71) % 240 - 160 ))
    move $((270 + dx)) $((700 + dy)); sleep 0.12
  done
  lift; sleep 0.2
  press 270 $((820 + round % 3 * 30)); sleep 0.6; lift; sleep 0.2
done
wait "$game" || { echo "record-window-session: the game failed" >&2; tail -n 20 "$data/log"; exit 1; }
grep -E '^record:' "$data/log"
"$bin/vesko-game" --replay "$out" 2>&1 | grep -E '^(replay|vesko-game):'
