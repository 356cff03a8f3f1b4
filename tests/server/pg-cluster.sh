#!/usr/bin/env bash
# A throw-away PostgreSQL cluster on loopback for the server suite.
#   pg-cluster.sh start STATE_DIR   initdb into a temporary folder, start on a free port,
#                                   write the cluster's URL to STATE_DIR/url
#   pg-cluster.sh stop STATE_DIR    stop it and remove its folder
# Fails loudly when PostgreSQL is missing: the suite's PostgreSQL half must not pass without it.
set -euo pipefail
cmd="$1"
state="$2"
bindir="$(pg_config --bindir 2>/dev/null || true)"
if [ ! -x "$bindir/initdb" ]; then
  bindir="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
fi
if [ ! -x "$bindir/initdb" ]; then
  echo "pg-cluster: PostgreSQL server binaries not found (scripts/setup-deps.sh installs them)" >&2
  exit 1
fi
# PostgreSQL refuses to run as root: use its own account then.
as_pg=()
if [ "$(id -u)" -eq 0 ]; then as_pg=(runuser -u postgres --); fi

case "$cmd" in
start)
  mkdir -p "$state"
  if [ -f "$state/datadir" ]; then "$0" stop "$state" || true; fi
  data="$(mktemp -d /tmp/vesko-pg-XXXXXX)"
  [ ${#as_pg[@]} -gt 0 ] && chown postgres "$data"
  echo "$data" >"$state/datadir"
  "${as_pg[@]}" "$bindir/initdb" -D "$data/db" -U postgres -A trust -E UTF8 --locale=C --no-sync >"$state/initdb.log" 2>&1 ||
    { cat "$state/initdb.log" >&2; exit 1; }
  for attempt in $(seq 1 20); do
    port=$((20000 + RANDOM % 20000))
    if "${as_pg[@]}" "$bindir/pg_ctl" -D "$data/db" -l "$data/server.log" -w -t 30 \
      -o "-p $port -k $data -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=300" start >/dev/null; then
      echo "postgresql://postgres@127.0.0.1:$port/" >"$state/url"
      echo "pg-cluster: started on 127.0.0.1:$port"
      exit 0
    fi
  done
  cat "$data/server.log" >&2
  exit 1
  ;;
stop)
  [ -f "$state/datadir" ] || exit 0
  data="$(cat "$state/datadir")"
  "${as_pg[@]}" "$bindir/pg_ctl" -D "$data/db" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$data" "$state/datadir" "$state/url"
  ;;
*)
  echo "usage: pg-cluster.sh start|stop STATE_DIR" >&2
  exit 2
  ;;
esac
