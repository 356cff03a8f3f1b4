#!/usr/bin/env bash
# Lets the bot play the generated levels headless (fixed frame time) and prints a table of
# each level's first try: items caught, the level's time, the battle's outcome. Exits 1 when
# a level or its battle has no line, and (unless --report) when a level is not cleared within
# its countdown or its battle is lost.
#   tools/autoplay-all.sh [--skill perfect|casual|slow] [--upgrades] [--report] [first last]
# Without --upgrades each level plays on a fresh data folder, several at once, with no
# upgrades. With --upgrades one session plays the levels in turn, and on the home overlay
# the bot buys every upgrade level the coins it has won pay for.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${BUILD_DIR:-$root/build}/bin"
skill=perfect
upgrades=""
report=""
range=()
while [ $# -gt 0 ]; do
    case "$1" in
        --skill) skill="${2:?--skill needs perfect, casual or slow}"; shift 2 ;;
        --upgrades) upgrades=1; shift ;;
        --report) report=1; shift ;;
        *) range+=("$1"); shift ;;
    esac
done
first="${range[0]:-1}"
last="${range[1]:-50}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Keeps the first line of each level and of each battle, by number.
firsts() {
    grep '^autoplay: \(level\|battle\) ' | awk '!seen[$2 " " $3]++'
}

if [ -z "$upgrades" ]; then
    play() {
        local n="$1" d="$work/$1"
        mkdir -p "$d"
        "$bin/vesko-prefs" --data-dir "$d" set CurrentLevel int $((n - 1)) >/dev/null
        # A level's 60 s countdown, the second before the battle, a battle of up to a minute.
        "$bin/vesko-game" --headless --start-level --autoplay --autoplay-skill "$skill" --seconds 140 \
            --data-dir "$d" 2>/dev/null | firsts >"$d/lines" || true
    }
    export -f play firsts
    export bin work skill
    seq "$first" "$last" | xargs -P "$(nproc)" -I{} bash -c 'play {}'
    for n in $(seq "$first" "$last"); do grep " $n " "$work/$n/lines" || true; done >"$work/all"
else
    d="$work/session"
    mkdir -p "$d"
    "$bin/vesko-prefs" --data-dir "$d" set CurrentLevel int $((first - 1)) >/dev/null
    # Levels are retried after a lost battle; a generous bound of game time for all of them.
    seconds=$(( (last - first + 1) * 240 ))
    "$bin/vesko-game" --headless --autoplay-upgrades --autoplay-skill "$skill" --seconds "$seconds" \
        --data-dir "$d" 2>/dev/null | tee "$d/out" | firsts >"$work/all" || true
    { grep '^autoplay: upgrade ' "$d/out" || true; } | awk '{ n++ } END { printf "upgrades bought: %d\n", n }'
fi

echo "skill $skill${upgrades:+, with upgrades}"
printf '%-6s %-10s %-9s %-8s %s\n' level caught time battle reward
fail=0
for n in $(seq "$first" "$last"); do
    lvl="$(awk -v n="$n" '$2 == "level" && $3 == n' "$work/all")"
    bat="$(awk -v n="$n" '$2 == "battle" && $3 == n' "$work/all")"
    if [ -z "$lvl" ] || [ -z "$bat" ]; then
        printf '%-6s %s\n' "$n" "missing: ${lvl:+}${lvl:-no level line}${bat:+}${bat:-, no battle line}"
        fail=1
        continue
    fi
    caught="$(awk '{ print $5 "/" $7 }' <<<"$lvl")"
    time="$(awk '{ print $10 }' <<<"$lvl")"
    outcome="$(awk '{ print $4 }' <<<"$bat")"
    reward="$(awk '{ print $NF }' <<<"$bat")"
    printf '%-6s %-10s %-9s %-8s %s\n' "$n" "$caught" "$time s" "$outcome" "$reward"
    if [ -z "$report" ]; then
        if ! awk '{ if ($5 != $7) exit 1 }' <<<"$lvl" || [ "$outcome" != won ]; then fail=1; fi
    fi
done | tee "$work/table"
grep -q 'missing' "$work/table" && fail=1
awk '$2 ~ /\// { split($2, c, "/"); if (c[1] == c[2]) cleared++; if ($5 == "won") won++; n++ }
     END { printf "cleared %d of %d levels, battles won %d\n", cleared, n, won }' "$work/table"
awk '$2 ~ /\// { print $3 }' "$work/table" | sort -n | awk '{ t[NR] = $1 }
     END { if (NR) printf "times: min %.2f s, median %.2f s, max %.2f s\n", t[1], t[int((NR + 1) / 2)], t[NR] }'
if [ -z "$report" ]; then
    awk '$2 ~ /\// { split($2, c, "/"); if (c[1] != c[2] || $5 != "won") bad = 1 } /missing/ { bad = 1 }
         END { exit bad }' "$work/table" || fail=1
fi
exit "$fail"
