#!/usr/bin/env bash
# Takes screenshots of named moments of the game in a window under Xvfb with Mesa's
# software renderer (no display or GPU needed). Frames run at a fixed step, so each
# moment is the same game time on every machine.
#
#   tools/screenshot.sh [OUT_DIR] [MOMENT...]
#
# Moments: splash, home, home-settings, wheel, wheel-rules, level-start, level-midplay, render-demo,
# shop, menu, battle-midfire, battle-win, battle-lose, leaderboard, toast, loading, alert,
# catch-pop, level-clear, battle-hit, battle-win-confetti, level-40, and the compliance dialogs
# against a vesko-server that asks for them: privacy, privacy-text, terms, realname, age, and the
# desktop host's adverts: advert-reward, advert-inters, banner (all when none are named).
# OUT_DIR defaults to docs/screenshots.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/docs/screenshots}"
shift || true
moments=("$@")
[ ${#moments[@]} -eq 0 ] && moments=(splash home home-settings wheel wheel-rules level-start level-midplay render-demo shop menu battle-midfire battle-win battle-lose leaderboard toast loading alert catch-pop level-clear battle-hit battle-win-confetti level-40
  privacy privacy-text terms realname age advert-reward advert-inters banner)

"$root/scripts/setup-deps.sh"
"$root/scripts/build.sh" --target vesko-game vesko-prefs vesko-server >/dev/null
exe="${BUILD_DIR:-$root/build}/bin/vesko-game"
prefs="${BUILD_DIR:-$root/build}/bin/vesko-prefs"
mkdir -p "$out"
data="$(mktemp -d)"
server_pid=""
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; rm -rf "$data"' EXIT

serve() {  # isprotocol isVerified AgeAppropriate: prints the address of a vesko-server whose
  # game configuration asks for the consent (0) and the real name (true) as given
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  local srv="$data/server-$1-$2-$3"
  mkdir -p "$srv"
  "${BUILD_DIR:-$root/build}/bin/vesko-server" --listen 127.0.0.1:0 --data-root "$srv" >"$srv/out.log" 2>&1 &
  server_pid=$!
  local url=""
  for _ in $(seq 100); do
    url="$(sed -n 's/^vesko-server listening on \(http[^ ]*\).*/\1/p' "$srv/out.log")"
    [ -n "$url" ] && break
    sleep 0.05
  done
  [ -n "$url" ] || { echo "screenshot.sh: vesko-server did not start:" >&2; cat "$srv/out.log" >&2; return 1; }
  python3 - "$srv/game-config.json" "$1" "$2" "$3" <<'PY'
import json, sys
path, protocol, verified, age = sys.argv[1:]
with open(path, encoding="utf-8") as f:
    doc = json.load(f)
# The age class goes to both forms: the base platform reads AgeAppropriate, Android isAgeApp
# (whose class 2 is 12+ as well).
doc["gameConfig"].update(isprotocol=int(protocol), isVerified=verified == "true", AgeAppropriate=int(age),
                         isAgeApp={0: 100, 1: 1, 2: 2}.get(int(age), 0))
with open(path, "w", encoding="utf-8") as f:
    json.dump(doc, f, ensure_ascii=False, indent=1)
PY
  sleep 1.2  # the server looks at its configuration again a second after the last look
  echo "$url"
}

prepare() {  # name: a fresh data folder for the moment, so that a pre-step can fill it
  rm -rf "$data/$1"
  mkdir -p "$data/$1"
}

shoot() {  # name, seconds, extra arguments... (the data folder is the one prepare made, or a fresh one)
  local name="$1" at="$2"
  shift 2
  [ -d "$data/$name" ] || mkdir -p "$data/$name"
  LIBGL_ALWAYS_SOFTWARE=1 "$exe" --data-dir "$data/$name" --no-audio --at-seconds "$at" \
    --screenshot "$out/$name.png" "$@" >"$data/$name.log" 2>&1 || {
    echo "screenshot.sh: $name failed:" >&2
    cat "$data/$name.log" >&2
    return 1
  }
  echo "$out/$name.png"
}

board_server() {  # starts vesko-server on a free port with a board of other players; sets board_url
  "$root/scripts/build.sh" --target vesko-server >/dev/null
  "${BUILD_DIR:-$root/build}/bin/vesko-server" --listen 127.0.0.1:0 --data-root "$data/board-server" \
    >"$data/board-server.log" 2>&1 &
  board_pid=$!
  trap 'kill "$board_pid" 2>/dev/null || true; rm -rf "$data"' EXIT
  board_url=""
  for _ in $(seq 1 100); do
    board_url="$(sed -n 's|^vesko-server listening on \(http://[^ ]*\).*|\1|p' "$data/board-server.log")"
    [ -n "$board_url" ] && break
    sleep 0.05
  done
  [ -n "$board_url" ] || { echo "screenshot.sh: vesko-server did not start:" >&2; cat "$data/board-server.log" >&2; return 1; }
  python3 "$root/tools/fill-leaderboard.py" "$board_url"
}

run() {
  for m in "${moments[@]}"; do
    case "$m" in
      splash) shoot splash 0.2 ;;
      home) shoot home 2 ;;
      home-settings)
        # A tap on the corner button (window pixels from the lower left of the 540x960 window).
        printf '3.0 down 490 905\n3.1 up 490 905\n' >"$data/settings.txt"
        shoot home-settings 4 --script "$data/settings.txt" ;;
      wheel)
        # The wheel button, then the spin control (a fresh player spins for a video, which
        # the development platform counts as watched): the wheel in mid-turn.
        printf '3.0 down 485 670\n3.1 up 485 670\n3.5 down 270 200\n3.6 up 270 200\n' >"$data/wheel.txt"
        shoot wheel 5.6 --script "$data/wheel.txt" ;;
      wheel-rules)
        # The wheel button, then its rules button.
        printf '3.0 down 485 670\n3.1 up 485 670\n3.5 down 270 115\n3.6 up 270 115\n' >"$data/wheel-rules.txt"
        shoot wheel-rules 4.2 --script "$data/wheel-rules.txt" ;;
      level-start) shoot level-start 3 --start-level ;;
      level-midplay) shoot level-midplay 6 --start-level --autoplay ;;
      render-demo) shoot render-demo 0.5 --resources "$root/tests/render/resources" ;;
      shop)
        # A player with some coins who owns the rabbit and wears the dog.
        prepare shop
        "$prefs" --data-dir "$data/shop" set Coins int 1200 >/dev/null
        "$prefs" --data-dir "$data/shop" set Rabbit_unlocked int 1 >/dev/null
        "$prefs" --data-dir "$data/shop" set Dog_unlocked int 1 >/dev/null
        "$prefs" --data-dir "$data/shop" set selectedCharacter string Dog >/dev/null
        shoot shop 1 --scene Shop ;;
      menu)
        # A player who agreed to the title screen's privacy banner before.
        prepare menu
        "$prefs" --data-dir "$data/menu" set privacyPolicyAgreed int 1 >/dev/null
        shoot menu 1 --scene Menu ;;
      battle-midfire) shoot battle-midfire "${BATTLE_MIDFIRE_AT:-13.6}" --autoplay ;;
      battle-win) shoot battle-win "${BATTLE_WIN_AT:-18.9}" --autoplay ;;
      battle-lose) shoot battle-lose "${BATTLE_LOSE_AT:-73}" --start-level --fixed-dt 0.1 ;;
      leaderboard)
        # A player at level 15 opens the board (the 排行 button) of a server that other
        # players have filled: the player's own level is merged in on the device.
        prepare leaderboard
        "$prefs" --data-dir "$data/leaderboard" set CurrentLevel int 14 >/dev/null
        board_server
        printf '3.0 down 55 670\n3.1 up 55 670\n' >"$data/leaderboard.txt"
        shoot leaderboard 4.5 --script "$data/leaderboard.txt" --server "$board_url"
        kill "$board_pid" 2>/dev/null || true ;;
      # The alerts over the home overlay, shown 2 s into the run by --show-alert, in the
      # game's own language.
      toast) shoot toast 2.6 --show-alert toast --language zh_CN.UTF-8 ;;
      loading) shoot loading 2.8 --show-alert loading --language zh_CN.UTF-8 ;;
      alert) shoot alert 2.8 --show-alert alert --language zh_CN.UTF-8 ;;
      # The play's feedback: a catch (sparks, a "+5" on its way to the coin pill), the
      # level's banner in the second before the battle, big rounds hitting the boss (numbers,
      # flash, shake), the win card under confetti, and the town theme's props on level 40.
      catch-pop) shoot catch-pop 4.6 --autoplay ;;
      level-clear) shoot level-clear 11.3 --autoplay ;;
      battle-hit) shoot battle-hit 15.8 --autoplay ;;
      battle-win-confetti) shoot battle-win-confetti 17.0 --autoplay ;;
      level-40)
        prepare level-40
        "$prefs" --data-dir "$data/level-40" set CurrentLevel int 39 >/dev/null
        shoot level-40 14 --start-level --autoplay ;;
      privacy) shoot privacy 3 --language ChineseSimplified --server "$(serve 0 false 1)" ;;
      privacy-text)
        # The consent dialog's privacy-policy link: the text from the data server.
        printf '3.0 down 170 390\n3.1 up 170 390\n' >"$data/privacy-text.txt"
        shoot privacy-text 4.5 --language ChineseSimplified --server "$(serve 0 false 1)" --script "$data/privacy-text.txt" ;;
      terms)
        # Its user-terms link: the three pages from the data server.
        printf '3.0 down 370 390\n3.1 up 370 390\n' >"$data/terms.txt"
        shoot terms 4.5 --language ChineseSimplified --server "$(serve 0 false 1)" --script "$data/terms.txt" ;;
      realname)
        # The real-name form with a name typed and the number begun.
        printf '2.6 down 270 485\n2.7 up 270 485\n2.8 text 张伟\n3.0 down 270 405\n3.1 up 270 405\n3.2 text 11010519900307\n' \
          >"$data/realname.txt"
        shoot realname 4 --language ChineseSimplified --server "$(serve 1 true 1)" --script "$data/realname.txt" ;;
      age)
        # The age badge under the settings button (12+ by the online configuration), tapped.
        printf '3.0 down 490 829\n3.1 up 490 829\n' >"$data/age.txt"
        shoot age 4 --language ChineseSimplified --server "$(serve 1 false 2)" --script "$data/age.txt" ;;
      # The desktop host's adverts: the coin offer's video 2 s into its countdown (the offer's
      # button, then its 领取 control), the interstitial that opening the settings asks for,
      # once its close control shows, and the splash's banner strip over the home overlay.
      advert-reward)
        printf '3.0 down 485 450\n3.1 up 485 450\n3.6 down 270 350\n3.7 up 270 350\n' >"$data/advert-reward.txt"
        shoot advert-reward 5.8 --adverts overlay --script "$data/advert-reward.txt" ;;
      advert-inters)
        printf '3.0 down 490 905\n3.1 up 490 905\n' >"$data/advert-inters.txt"
        shoot advert-inters 6.4 --adverts overlay --script "$data/advert-inters.txt" ;;
      banner) shoot banner 2.5 --adverts overlay ;;
      *) echo "screenshot.sh: unknown moment '$m'" >&2; return 2 ;;
    esac
  done
}

if [ -n "${VESKO_IN_XVFB:-}" ]; then
  run
else
  # A private X server on a free display number.
  export VESKO_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$out" "${moments[@]}"
fi
