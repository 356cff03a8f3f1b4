#!/usr/bin/env bash
# Installs what is missing, builds, and runs the game: a window when a display is
# present, headless otherwise. Extra arguments go to vesko-game.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup-deps.sh"
"$root/scripts/build.sh" --target vesko-game
exe="${BUILD_DIR:-$root/build}/bin/vesko-game"
args=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  args+=(--headless --realtime)
  case " $* " in *" --frames "*|*" --seconds "*) ;; *) args+=(--seconds 30) ;; esac
elif ! "$exe" --has-window >/dev/null 2>&1; then
  echo "run.sh: this build has no desktop front end yet; running headless" >&2
  args+=(--headless --realtime --seconds 30)
fi
exec "$exe" "${args[@]}" "$@"
