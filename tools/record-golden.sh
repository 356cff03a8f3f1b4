#!/usr/bin/env bash
# Records the golden replays of tests/replay/golden/ anew on the current build, after a
# change of the game's data or code that is meant to change play (test_replay's golden
# cases say when they need it):
#
#   tools/record-golden.sh            # every golden replay
#   tools/record-golden.sh level1     # the named ones
#
# Each is a headless session on a fresh data folder with the bot playing, against an address
# where nothing listens (so the login fails the same way every time). VESKO_BIN overrides the
# folder of vesko-game and vesko-prefs (build/bin).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${VESKO_BIN:-$root/build/bin}"
out="$root/tests/replay/golden"
mkdir -p "$out"

record() {
  local name="$1" coins="$2"
  shift 2
  local data
  data="$(mktemp -d)"
  if [ "$coins" -gt 0 ]; then "$bin/vesko-prefs" --data-dir "$data" set Coins int "$coins" >/dev/null; fi
  "$bin/vesko-game" --headless --data-dir "$data" --server http://127.0.0.1:9/ \
    --record "$out/$name.vreplay" "$@" >"$data/log" 2>&1 || { cat "$data/log"; rm -rf "$data"; exit 1; }
  grep -E '^(autoplay|record):' "$data/log" | sed "s/^/$name: /"
  rm -rf "$data"
  # The check, at once: a record that does not replay is no golden replay.
  "$bin/vesko-game" --replay "$out/$name.vreplay" 2>&1 | grep -E "^replay:" | sed "s/^/$name: /"
}

names=("$@")
[ ${#names[@]} -eq 0 ] && names=(level1 home-shop-wheel shop-scene)
for n in "${names[@]}"; do
  case "$n" in
    # The first level played by the bot, then its battle to the outcome and the reward.
    level1) record level1 0 --autoplay --seconds 25 ;;
    # The home overlay with coins to spend: the shop (a purchase), the fortune wheel (a spin).
    home-shop-wheel) record home-shop-wheel 1200 --autoplay-shop --seconds 40 ;;
    # Started in a named scene (--scene), as QA opens the shop directly.
    shop-scene) record shop-scene 1200 --scene Shop --seconds 2 ;;
    *) echo "record-golden: no golden replay named '$n' (level1, home-shop-wheel, shop-scene)" >&2; exit 2 ;;
  esac
done
