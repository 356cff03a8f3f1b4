#!/usr/bin/env bash
# Lets the bot play every generated level headless (fixed frame time, several at once)
# and prints each level's line and its battle's (the bot goes on to the next level; only
# the first counts), then the spread of the times. Exits 1 when a
# level is not cleared within its countdown.
#   tools/autoplay-all.sh [first last]    (default: 1 50)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${BUILD_DIR:-$root/build}/bin"
first="${1:-1}"
last="${2:-50}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

play() {
    local n="$1" d="$work/$1"
    mkdir -p "$d"
    "$bin/vesko-prefs" --data-dir "$d" set CurrentLevel int $((n - 1)) >/dev/null
    "$bin/vesko-game" --headless --start-level --autoplay --seconds 75 --data-dir "$d" 2>/dev/null |
        grep '^autoplay: ' | awk '/ level / && !l { print; l = 1 } / battle / && !b { print; b = 1 }' >"$d/report" || true
    [ -s "$d/report" ] || echo "autoplay: level $n did not reach the battle" >"$d/report"
}
export -f play
export bin work
seq "$first" "$last" | xargs -P "$(nproc)" -I{} bash -c 'play {}'

fail=0
for n in $(seq "$first" "$last"); do
    line="$(cat "$work/$n/report")"
    echo "$line"
    # Cleared: every item caught, in less than the 60 s countdown.
    if ! awk '{ if ($5 != $7 || $10 >= 60) exit 1 }' <<<"$line"; then fail=1; fi
done | tee "$work/all"
awk '/caught/ { print $10 }' "$work/all" | sort -n | awk '
    { t[NR] = $1 } END { if (NR) printf "times: min %.2f s, median %.2f s, max %.2f s over %d levels\n", t[1], t[int((NR + 1) / 2)], t[NR], NR }'
awk '/caught/ { if ($5 != $7 || $10 >= 60) bad = 1 } /did not/ { bad = 1 } END { exit bad }' "$work/all"
