#!/usr/bin/env bash
# Installs what is missing, builds, starts vesko-server (the studio's servers, on its
# embedded SQLite default at 127.0.0.1:8600) in the background, runs the game against it
# (a window when a display is present, headless otherwise) and stops the server when the
# game ends. Extra arguments go to vesko-game. SERVER_ARGS go to vesko-server.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup-deps.sh"
"$root/scripts/build.sh" --target vesko-game --target vesko-server
bin="${BUILD_DIR:-$root/build}/bin"
exe="$bin/vesko-game"
listen="127.0.0.1:8600"

server_pid=""
stop_server() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
}
trap stop_server EXIT

# shellcheck disable=SC2086
"$bin/vesko-server" --listen "$listen" ${SERVER_ARGS:-} >"${TMPDIR:-/tmp}/vesko-server.$$.log" 2>&1 &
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
  echo "run.sh: vesko-server did not come up on $listen (log: ${TMPDIR:-/tmp}/vesko-server.$$.log); the game runs without it" >&2
fi

args=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  args+=(--headless --realtime)
  case " $* " in *" --frames "*|*" --seconds "*) ;; *) args+=(--seconds 30) ;; esac
elif ! "$exe" --has-window >/dev/null 2>&1; then
  echo "run.sh: this build has no desktop front end yet; running headless" >&2
  args+=(--headless --realtime --seconds 30)
fi
status=0
"$exe" "${args[@]}" --server "http://$listen/" "$@" || status=$?
exit "$status"
