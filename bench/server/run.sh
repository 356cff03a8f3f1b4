#!/usr/bin/env bash
# Load figures for vesko-server on loopback, measured with wrk, each next to nginx serving
# a static file of the same size as the server's answer (the practical ceiling), on SQLite
# and on a PostgreSQL cluster of its own (fsync and synchronous_commit on):
#   logins (with their online configuration), leaderboard reads, event ingestion, archive
#   saves (durable writes), with the writes' commits per sync, and the disk's own rate of 4 KiB write+fdatasync beside them.
# Usage: bench/server/run.sh [SECONDS] [CONNECTIONS] [STORES] [RUNS]   (build first: scripts/build.sh)
#   STORES: "sqlite postgresql" (default) or one of them; RUNS: any of "login board events archive"
#   (default all).
# Requests go to 127.0.0.1 only; each wrk run stops after SECONDS.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
bin="${BUILD_DIR:-$root/build}/bin/vesko-server"
secs="${1:-10}"
conns="${2:-64}"
stores="${3:-sqlite postgresql}"
runs="${4:-login board events archive}"
wants() { [[ " $runs " == *" $1 "* ]]; }
wrk_threads=4
for tool in wrk nginx curl psql; do
  command -v "$tool" >/dev/null || { echo "bench: $tool missing (scripts/setup-deps.sh installs it)" >&2; exit 1; }
done
[ -x "$bin" ] || { echo "bench: $bin missing: run scripts/build.sh" >&2; exit 1; }
pgbin="$(pg_config --bindir 2>/dev/null || true)"
[ -x "$pgbin/initdb" ] || pgbin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
[ -x "$pgbin/initdb" ] || { echo "bench: PostgreSQL server binaries missing" >&2; exit 1; }
as_pg=()
if [ "$(id -u)" -eq 0 ]; then as_pg=(runuser -u postgres --); fi

work="$(mktemp -d /tmp/vesko-bench-XXXXXX)"
server_pid=""
nginx_pid=""
pg_data=""
cleanup() {
  [ -n "$server_pid" ] && kill -TERM "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  [ -n "$nginx_pid" ] && kill -QUIT "$nginx_pid" 2>/dev/null || true
  [ -n "$pg_data" ] && "${as_pg[@]}" "$pgbin/pg_ctl" -D "$pg_data" -m fast -w stop >/dev/null 2>&1 || true
  sleep 0.2
  rm -rf "$work"
}
trap cleanup EXIT
[ ${#as_pg[@]} -gt 0 ] && chmod 755 "$work"


hdr=(-H "umid: 0123456789abcdef01234567" -H "uuid: BenchDevice0000000000000000000001" -H "openid: oBench"
     -H "channel: wx" -H "platform: 1" -H "Content-Type: application/json")
event_body='{"action":"show","clickLocation":"","location":"","advertId":"bench","type":"reward","clientTime":"1766534400000"}'
content='{"vk_login_times":"{\"t\":1,\"k\":\"vk_login_times\",\"v\":12}","vk_login_days":"{\"t\":1,\"k\":\"vk_login_days\",\"v\":3}"}'
archive_body="{\"archivesVersion\":\"1\",\"gameVersion\":\"1\",\"archivesContent\":\"$(printf '%s' "$content" | base64 -w0)\"}"
board_path="/mini/archives/getRankArchive?openId=oBench&paramId=1"

lua_post() {  # file, body
  {
    echo 'wrk.method = "POST"'
    printf 'wrk.body = %s\n' "$(python3 -c 'import json,sys; print(json.dumps(sys.argv[1]))' "$2")"
    echo 'wrk.headers["Content-Type"] = "application/json"'
  } >"$1"
}
lua_post "$work/event.lua" "$event_body"
lua_post "$work/archive.lua" "$archive_body"

# CPU time (ticks) of the given processes, summed; processes gone meanwhile count nothing.
cpu_ticks() {
  local t=0 p v
  for p in "$@"; do
    v="$(awk '{print $14 + $15}' "/proc/$p/stat" 2>/dev/null || echo 0)"
    t=$((t + v))
  done
  echo "$t"
}
hz=$(getconf CLK_TCK)
last_rps=0
last_per_core=0

run() {  # label, "pids to charge CPU to", wrk args...
  local label="$1" pids="$2"
  shift 2
  local before after out lat cores
  before=$(cpu_ticks $pids)
  out="$(wrk -t$wrk_threads -c"$conns" -d"${secs}s" "$@")"
  after=$(cpu_ticks $pids)
  last_rps="$(echo "$out" | awk '/Requests\/sec/ {print $2}')"
  lat="$(echo "$out" | awk '/Latency/ {print $2}')"
  cores="$(python3 -c "print(f'{($after-$before)/$hz/$secs:.2f}')")"
  last_per_core="$(python3 -c "c=($after-$before)/$hz/$secs; print(f'{$last_rps/c:.0f}' if c>0 else '0')")"
  if echo "$out" | grep -q 'Non-2xx'; then label="$label (some non-2xx!)"; fi
  printf '%-44s %11s req/s  latency %-8s %6s cores busy %9s req/s per core\n' "$label" "$last_rps" "$lat" "$cores" \
    "$last_per_core"
}

# The disk's own pace: 4 KiB writes each followed by fdatasync (O_DSYNC), in the bench's folder:
# appending to a new file (each sync also commits the file's size) and overwriting a file
# written out beforehand (the data alone). A database's log does some of each.
sync_rate() {  # dd arguments after the common ones
  local out secs
  out="$(dd if=/dev/zero of="$work/sync-probe" bs=4096 count=2000 oflag=dsync "$@" 2>&1 | tail -1)"
  secs="$(echo "$out" | sed -E 's/.* bytes .* copied, ([0-9.]+) s.*/\1/')"
  python3 -c "print(f'{2000/$secs:.0f}')"
}
rm -f "$work/sync-probe"
disk_append="$(sync_rate)"
disk_overwrite="$(sync_rate conv=notrunc)"
rm -f "$work/sync-probe"
disk_rate=$disk_append

# nginx serving files of the answers' sizes (filled in per store below).
mkdir -p "$work/www" "$work/nginx"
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
nginx_workers="$(pgrep -P "$nginx_pid" | tr '\n' ' ')"
nbase="http://127.0.0.1:$nport"

# PostgreSQL with its defaults for durability: fsync on, synchronous_commit on.
pg_data="$work/pg/db"
mkdir -p "$work/pg"
[ ${#as_pg[@]} -gt 0 ] && chown postgres "$work/pg"
"${as_pg[@]}" "$pgbin/initdb" -D "$pg_data" -U postgres -A trust -E UTF8 --locale=C >"$work/initdb.log" 2>&1 ||
  { cat "$work/initdb.log" >&2; exit 1; }
pg_port=$((20000 + RANDOM % 20000))
"${as_pg[@]}" "$pgbin/pg_ctl" -D "$pg_data" -l "$work/pg/server.log" -w -t 30 \
  -o "-p $pg_port -k $work/pg -c listen_addresses=127.0.0.1 -c max_connections=$((conns + 40))" start >/dev/null
pg_url="postgresql://postgres@127.0.0.1:$pg_port/postgres"
pg_postmaster="$(head -1 "$pg_data/postmaster.pid")"
pgq() { psql -qtA "$pg_url" -c "$1"; }

echo "vesko-server vs nginx static files of the same size; $conns connections, $wrk_threads wrk threads, ${secs}s per run, $(nproc) cores"
echo "disk: $disk_append write+fdatasync/s appending, $disk_overwrite overwriting (4 KiB, O_DSYNC) in $work"

bench_store() {  # name, db url
  local name="$1" db="$2" port base i
  cat >"$work/settings.json" <<JSON
{"threads": $((conns + 8)), "accessLog": "", "maxBodyBytes": 1048576, "dbConnections": $conns,
 "eventsPerMinute": 1000000000}
JSON
  "$bin" --listen 127.0.0.1:0 --data-root "$work/data-$name" --db "$db" --config "$work/settings.json" \
    2>"$work/server-$name.err" &
  server_pid=$!
  port=""
  for _ in $(seq 1 100); do
    port="$(grep -o 'listening on http://127.0.0.1:[0-9]*' "$work/server-$name.err" | grep -o '[0-9]*$' || true)"
    [ -n "$port" ] && break
    sleep 0.05
  done
  [ -n "$port" ] || { cat "$work/server-$name.err" >&2; exit 1; }
  base="http://127.0.0.1:$port"
  # A full board: 150 players with a score each, names and avatars as the client sends them.
  for i in $(seq 1 150); do
    curl -sf -H "umid: 0123456789abcdef01234567" -H "uuid: BenchPlayer$i" -H "openid: oPlayer$i" \
      -H "Content-Type: application/json" \
      -d "{\"rankContents\":\"$(printf '{"score":%d}' $((i * 7 % 1000)) | base64 -w0)\",\"userName\":\"Player $i\",\"avatar\":\"https://thirdwx.qlogo.cn/mmopen/vi_32/$i/132\"}" \
      "$base/mini/archives/saveRankArchive" >/dev/null
  done
  local login="$base/mini/login/login?dataVersion=0&gameVersion=1&newArchiveVersion=1"
  curl -sf "${hdr[@]}" "$login" >"$work/www/login.json"  # creates the player: later logins read the cache
  curl -sf "${hdr[@]}" "$base$board_path" >"$work/www/board.json"
  curl -sf "${hdr[@]}" -d "$event_body" "$base/mini/events/adRecord" >"$work/www/event.json"
  curl -sf "${hdr[@]}" -d "$archive_body" "$base/mini/archives/saveArchives" >"$work/www/archive.json"
  local pids="$server_pid"
  [ "$name" = postgresql ] && pids="$server_pid $(pgrep -P "$pg_postmaster" | tr '\n' ' ')"

  echo "-- $name"
  if wants login; then
    run "$name: login (warm cache)" "$pids" "${hdr[@]}" "$login"
    local login_pc=$last_per_core
    run "nginx: $(stat -c %s "$work/www/login.json")-byte file" "$nginx_workers" "$nbase/login.json"
    python3 -c "print(f'   login per core = {$login_pc/$last_per_core:.2f} x nginx per core (target 0.8)')"
  fi
  if wants board; then
    run "$name: leaderboard read" "$pids" "${hdr[@]}" "$base$board_path"
    local board_pc=$last_per_core
    run "nginx: $(stat -c %s "$work/www/board.json")-byte file" "$nginx_workers" "$nbase/board.json"
    python3 -c "print(f'   leaderboard read per core = {$board_pc/$last_per_core:.2f} x nginx per core (target 0.8)')"
  fi

  local c0 s0 c1 s1
  write_counts() {
    if [ "$name" = sqlite ]; then
      curl -sf "$base/healthz" | python3 -c 'import json,sys; d=json.load(sys.stdin)["data"]; print(d["commits"], d["syncs"])'
    else
      echo "$(pgq "SELECT sum(xact_commit) FROM pg_stat_database") $(pgq "SELECT wal_sync FROM pg_stat_wal")"
    fi
  }
  for kind in events archive; do
    wants $kind || continue
    read -r c0 s0 <<<"$(write_counts)"
    if [ $kind = events ]; then
      run "$name: events (mini/events/adRecord)" "$pids" -s "$work/event.lua" "${hdr[@]}" "$base/mini/events/adRecord"
    else
      run "$name: archive saves of one player (durable)" "$pids" -s "$work/archive.lua" "${hdr[@]}" \
        "$base/mini/archives/saveArchives"
    fi
    local rps=$last_rps
    read -r c1 s1 <<<"$(write_counts)"
    python3 -c "
w=float('$rps'); syncs=max(1,$s1-$s0); per=w*$secs/syncs; a=float('$disk_append'); o=float('$disk_overwrite')
print(f'   {per:.1f} writes per sync ({syncs} syncs, {syncs/$secs:.0f}/s); writes/s = {w/(a*per):.2f} x (appending rate x writes per sync), {w/(o*per):.2f} x (overwriting rate x writes per sync); target 0.8 and 8 per sync')"
    if [ $kind = events ]; then
      run "nginx: $(stat -c %s "$work/www/event.json")-byte file" "$nginx_workers" "$nbase/event.json"
    else
      run "nginx: $(stat -c %s "$work/www/archive.json")-byte file" "$nginx_workers" "$nbase/archive.json"
    fi
  done
  kill -TERM "$server_pid"
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
}

for store in $stores; do
  case $store in
    sqlite) bench_store sqlite "sqlite:$work/data-sqlite/vesko-server.sqlite" ;;
    postgresql) bench_store postgresql "$pg_url" ;;
    *) echo "bench: unknown store $store" >&2; exit 1 ;;
  esac
done
