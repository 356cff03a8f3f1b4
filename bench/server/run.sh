#!/usr/bin/env bash
# Load figures for vesko-server on loopback, measured with wrk, each next to nginx serving
# a static file of the same size as the server's answer (the practical ceiling):
#   login answers (cached reads on SQLite), event ingestion, archive saves (durable writes).
# Usage: bench/server/run.sh [SECONDS] [CONNECTIONS]   (build first: scripts/build.sh)
# Requests go to 127.0.0.1 only; each wrk run stops after SECONDS.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
bin="${BUILD_DIR:-$root/build}/bin/vesko-server"
secs="${1:-10}"
conns="${2:-64}"
wrk_threads=4
for tool in wrk nginx curl; do
  command -v "$tool" >/dev/null || { echo "bench: $tool missing (scripts/setup-deps.sh installs it)" >&2; exit 1; }
done
[ -x "$bin" ] || { echo "bench: $bin missing: run scripts/build.sh" >&2; exit 1; }

work="$(mktemp -d /tmp/vesko-bench-XXXXXX)"
server_pid=""
nginx_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill -TERM "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  [ -n "$nginx_pid" ] && kill -QUIT "$nginx_pid" 2>/dev/null || true
  sleep 0.2
  rm -rf "$work"
}
trap cleanup EXIT

cat >"$work/settings.json" <<JSON
{"threads": $((conns + 8)), "accessLog": "", "maxBodyBytes": 1048576}
JSON
"$bin" --listen 127.0.0.1:0 --data-root "$work/data" --config "$work/settings.json" 2>"$work/server.err" &
server_pid=$!
for _ in $(seq 1 100); do
  port="$(grep -o 'listening on http://127.0.0.1:[0-9]*' "$work/server.err" | grep -o '[0-9]*$' || true)"
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || { cat "$work/server.err" >&2; exit 1; }
base="http://127.0.0.1:$port"

hdr=(-H "umid: 0123456789abcdef01234567" -H "uuid: BenchDevice0000000000000000000001" -H "openid: oBench"
     -H "channel: wx" -H "platform: 1" -H "Content-Type: application/json")
login="$base/mini/login/login?dataVersion=0&gameVersion=1&newArchiveVersion=1"
curl -sf "${hdr[@]}" "$login" >"$work/login.json"  # creates the player: later logins read the cache

# Request bodies for the POST runs, as the clients send them.
event_body='{"action":"show","clickLocation":"","location":"","advertId":"bench","type":"reward","clientTime":"1766534400000"}'
content='{"vk_login_times":"{\"t\":1,\"k\":\"vk_login_times\",\"v\":12}","vk_login_days":"{\"t\":1,\"k\":\"vk_login_days\",\"v\":3}"}'
archive_body="{\"archivesVersion\":\"1\",\"gameVersion\":\"1\",\"archivesContent\":\"$(printf '%s' "$content" | base64 -w0)\"}"
curl -sf "${hdr[@]}" -d "$event_body" "$base/mini/events/adRecord" >"$work/event.json"
curl -sf "${hdr[@]}" -d "$archive_body" "$base/mini/archives/saveArchives" >"$work/archive.json"

lua_post() {  # file, body
  {
    echo 'wrk.method = "POST"'
    printf 'wrk.body = %s\n' "$(python3 -c 'import json,sys; print(json.dumps(sys.argv[1]))' "$2")"
    echo 'wrk.headers["Content-Type"] = "application/json"'
  } >"$1"
}
lua_post "$work/event.lua" "$event_body"
lua_post "$work/archive.lua" "$archive_body"

# nginx with static files of the same sizes as the three answers.
mkdir -p "$work/www" "$work/nginx"
cp "$work/login.json" "$work/www/login.json"
cp "$work/event.json" "$work/www/event.json"
cp "$work/archive.json" "$work/www/archive.json"
# Below the ephemeral range, so a client socket lingering in TIME_WAIT cannot hold the port.
for _ in $(seq 1 20); do
  nport=$((20000 + RANDOM % 12000))
  cat >"$work/nginx/nginx.conf" <<CONF
worker_processes 4;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
user $(id -un);
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $work/nginx;
  proxy_temp_path $work/nginx;
  fastcgi_temp_path $work/nginx;
  uwsgi_temp_path $work/nginx;
  scgi_temp_path $work/nginx;
  default_type application/json;
  server { listen 127.0.0.1:$nport; root $work/www; }
}
CONF
  nginx -c "$work/nginx/nginx.conf" -p "$work/nginx" 2>>"$work/nginx/start.err" &
  nginx_pid=$!
  sleep 0.3
  kill -0 "$nginx_pid" 2>/dev/null && break
  nginx_pid=""
done
[ -n "$nginx_pid" ] || { cat "$work/nginx/start.err" >&2; exit 1; }

# CPU time (ticks) of the given processes, summed.
cpu_ticks() {
  local t=0 p
  for p in "$@"; do t=$((t + $(awk '{print $14 + $15}' "/proc/$p/stat"))); done
  echo "$t"
}
hz=$(getconf CLK_TCK)

run() {  # label, "pids to charge CPU to", wrk args...
  local label="$1" pids="$2"
  shift 2
  local before after out rps lat cores per_core
  before=$(cpu_ticks $pids)
  out="$(wrk -t$wrk_threads -c"$conns" -d"${secs}s" "$@")"
  after=$(cpu_ticks $pids)
  rps="$(echo "$out" | awk '/Requests\/sec/ {print $2}')"
  lat="$(echo "$out" | awk '/Latency/ {print $2}')"
  cores="$(python3 -c "print(f'{($after-$before)/$hz/$secs:.2f}')")"
  per_core="$(python3 -c "c=($after-$before)/$hz/$secs; print(f'{$rps/c:.0f}' if c>0 else 'n/a')")"
  printf '%-36s %11s req/s  latency %-8s %6s cores busy %9s req/s per core\n' "$label" "$rps" "$lat" "$cores" "$per_core"
}

nginx_workers="$(pgrep -P "$nginx_pid" | tr '\n' ' ')"
nbase="http://127.0.0.1:$nport"
echo "vesko-server on SQLite vs nginx static files of the same size; $conns connections, $wrk_threads wrk threads, ${secs}s per run, $(nproc) cores"
run "login (warm cache)" "$server_pid" "${hdr[@]}" "$login"
run "nginx: $(stat -c %s "$work/login.json")-byte file" "$nginx_workers" "$nbase/login.json"
run "events (mini/events/adRecord)" "$server_pid" -s "$work/event.lua" "${hdr[@]}" "$base/mini/events/adRecord"
run "nginx: $(stat -c %s "$work/event.json")-byte file" "$nginx_workers" "$nbase/event.json"
run "archive saves (durable)" "$server_pid" -s "$work/archive.lua" "${hdr[@]}" "$base/mini/archives/saveArchives"
run "nginx: $(stat -c %s "$work/archive.json")-byte file" "$nginx_workers" "$nbase/archive.json"
