#!/usr/bin/env bash
# Records the golden replays of tests/replay/golden/ anew on the current build, after a
# change of the game's data or code that is meant to change play (test_replay's golden
# cases say when they need it):
#
#   tools/record-golden.sh            # every golden replay
#   tools/record-golden.sh level1     # the named ones
#
# Each is a headless session on a fresh data folder with the bot playing, against an address
# where nothing listens (the login fails) or, for an online session, against a vesko-server of
# its own on a fresh data root (whose answers the record keeps: its replay needs no server).
# VESKO_BIN overrides the folder of vesko-game, vesko-prefs and vesko-server (build/bin).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${VESKO_BIN:-$root/build/bin}"
out="$root/tests/replay/golden"
mkdir -p "$out"

server_pid=""
server_root=""
stop_server() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  [ -n "$server_root" ] && rm -rf "$server_root"
  server_pid=""
  server_root=""
}
trap stop_server EXIT

# Starts a vesko-server on a free port; its address goes to server_url.
server_url=""
start_server() {
  server_root="$(mktemp -d)"
  "$bin/vesko-server" --listen 127.0.0.1:0 --data-root "$server_root" >"$server_root/log" 2>&1 &
  server_pid=$!
  for _ in $(seq 100); do
    url="$(sed -n 's/^vesko-server listening on \(http:[^ ]*\).*/\1/p' "$server_root/log" | head -1)"
    [ -n "$url" ] && { server_url="$url"; return; }
    sleep 0.05
  done
  echo "record-golden: vesko-server did not start" >&2
  cat "$server_root/log" >&2
  exit 1
}

record() {
  local name="$1" coins="$2" server="$3"
  shift 3
  local data
  data="$(mktemp -d)"
  if [ "$coins" -gt 0 ]; then "$bin/vesko-prefs" --data-dir "$data" set Coins int "$coins" >/dev/null; fi
  "$bin/vesko-game" --headless --data-dir "$data" --server "$server" \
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
    level1) record level1 0 http://127.0.0.1:9/ --autoplay --seconds 25 ;;
    # Online, the home overlay with coins to spend: the shop (a purchase), the fortune wheel
    # (a spin), then the level.
    home-shop-wheel)
      start_server
      record home-shop-wheel 1200 "$server_url" --autoplay-shop --seconds 40
      stop_server ;;
    # Started in a named scene (--scene), as QA opens the shop directly.
    shop-scene) record shop-scene 1200 http://127.0.0.1:9/ --scene Shop --seconds 2 ;;
    *) echo "record-golden: no golden replay named '$n' (level1, home-shop-wheel, shop-scene)" >&2; exit 2 ;;
  esac
done
