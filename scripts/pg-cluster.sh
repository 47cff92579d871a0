#!/usr/bin/env bash
# Throwaway PostgreSQL cluster for the tests. Source it, then:
#   pg_cluster_start   -> exports ORVEK_TEST_PG (a conninfo for a superuser)
#   pg_cluster_stop    -> stops the server and removes its files
PG_BIN=${PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)}

pg_cluster_start() {
  PG_DIR=$(mktemp -d /tmp/orvek-pg.XXXXXX)
  chown postgres: "$PG_DIR"
  local port
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  runuser -u postgres -- "$PG_BIN/initdb" -D "$PG_DIR/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >"$PG_DIR/initdb.log"
  # Only the superuser of the tests logs in without a password, so logins that tests
  # create check theirs as a real server would.
  printf 'local all postgres trust\nlocal all all scram-sha-256\n' >"$PG_DIR/data/pg_hba.conf"
  runuser -u postgres -- "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -l "$PG_DIR/server.log" -w \
    -o "-k $PG_DIR -p $port -c listen_addresses='' -c fsync=off -c synchronous_commit=off -c full_page_writes=off" start >/dev/null
  export PG_DIR
  export ORVEK_TEST_PG="host=$PG_DIR port=$port user=postgres dbname=postgres"
  echo "PostgreSQL de teste em $PG_DIR (porta $port)" >&2
}

pg_cluster_stop() {
  [ -n "${PG_DIR:-}" ] || return 0
  runuser -u postgres -- "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$PG_DIR"
  unset PG_DIR ORVEK_TEST_PG
}
