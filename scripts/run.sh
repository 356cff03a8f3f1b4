#!/usr/bin/env bash
# Installs what building and playing need, builds, starts vesko-server (the studio's servers,
# on its embedded SQLite default) in the background, runs the game against it and stops the
# server when the game ends.
#
# With a display the game opens its window. Without one the bot plays, headless at real
# pace, for 120 s (or --seconds S / --frames N), printing a line per level and battle and a
# summary at the end (Ctrl-C ends it early, with the summary).
#
# Options of this script: --port N (the server's port, 8600 by default). Every other
# argument goes to vesko-game; SERVER_ARGS go to vesko-server. The game's log and the
# server's log are in the data folder (--data-dir, or $XDG_DATA_HOME/vesko-game).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

port=8600
game_args=()
data=""
while [ $# -gt 0 ]; do
  case "$1" in
    --port)
      [ $# -ge 2 ] || { echo "run.sh: --port needs a value" >&2; exit 2; }
      case "$2" in ''|*[!0-9]*) echo "run.sh: bad port '$2'" >&2; exit 2 ;; esac
      port="$2"; shift 2 ;;
    --port=*) port="${1#--port=}"; shift ;;
    --data-dir)
      [ $# -ge 2 ] || { echo "run.sh: --data-dir needs a value" >&2; exit 2; }
      data="$2"; game_args+=("$1" "$2"); shift 2 ;;
    *) game_args+=("$1"); shift ;;
  esac
done
[ -n "$data" ] || data="${XDG_DATA_HOME:-$HOME/.local/share}/vesko-game"
mkdir -p "$data"

"$root/scripts/setup-deps.sh" --run
build_log="$data/build.log"
echo "run.sh: building vesko-game and vesko-server (log: $build_log)"
if ! "$root/scripts/build.sh" --target vesko-game --target vesko-server >"$build_log" 2>&1; then
  tail -n 40 "$build_log" >&2
  echo "run.sh: the build failed (whole log: $build_log)" >&2
  exit 1
fi
bin="${BUILD_DIR:-$root/build}/bin"
exe="$bin/vesko-game"
listen="127.0.0.1:$port"
server_log="$data/vesko-server.log"

server_pid=""
stop_server() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
}
trap stop_server EXIT

# shellcheck disable=SC2086
"$bin/vesko-server" --listen "$listen" ${SERVER_ARGS:-} >"$server_log" 2>&1 &
server_pid=$!
# Ready once /healthz answers; a server that exits (say, the port is taken) ends the wait.
ready=""
for _ in $(seq 1 100); do
  if ! kill -0 "$server_pid" 2>/dev/null; then break; fi
  if { exec 3<>"/dev/tcp/${listen%:*}/${listen#*:}"; } 2>/dev/null; then
    printf 'GET /healthz HTTP/1.0\r\n\r\n' >&3
    if head -n 1 <&3 | grep -q ' 200 '; then ready=1; fi
    exec 3<&- 3>&-
    [ -n "$ready" ] && break
  fi
  sleep 0.05
done
if [ -z "$ready" ]; then
  echo "run.sh: vesko-server did not come up on $listen (log: $server_log); the game runs without it" >&2
fi

has() { case " ${game_args[*]:-} " in *" $1 "*) return 0 ;; esac; return 1; }
args=()
headless=""
if has --headless; then
  headless=1
elif [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  headless=1; args+=(--headless)
elif ! "$exe" --has-window >/dev/null 2>&1; then
  echo "run.sh: this build has no desktop front end; running headless" >&2
  headless=1; args+=(--headless)
fi
if [ -n "$headless" ]; then
  has --realtime || args+=(--realtime)
  has --autoplay || has --autoplay-shop || has --start-level || args+=(--autoplay)
  seconds=120
  if has --frames || has --seconds; then seconds=""; else args+=(--seconds "$seconds"); fi
  echo "run.sh: no window here: the bot plays${seconds:+ for $seconds s} (Ctrl-C ends it); logs in $data"
fi
status=0
"$exe" "${args[@]}" --server "http://$listen/" "${game_args[@]}" || status=$?
exit "$status"
