#!/usr/bin/env bash
# The main job: the movement report on the embedded SQLite demo database. Opens the GUI
# host where a display exists; otherwise writes the report as a PDF.
# Extra arguments go to orvek-report (headless) or orvek-host (GUI).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh release >/dev/null

mkdir -p var
export ORVEK_CONFIG=${ORVEK_CONFIG:-$PWD/var/orvek.conf}
if [ ! -f "$ORVEK_CONFIG" ]; then
  # The role password of the demo server is generated here, once; it lives only in this file.
  (
    umask 077
    {
      echo "[database]"
      echo "server=sqlite:$PWD/var/demo.db"
      echo "role_password=$(tr -dc 'A-Z0-9' </dev/urandom | head -c 29)"
    } >"$ORVEK_CONFIG"
  )
fi
db=$PWD/var/demo.db
if [ ! -f "$db" ]; then
  echo "Criando o banco de demonstração em $db ..." >&2
  # Private like the settings (it keeps the role's password hash); the report is not.
  (umask 077 && build/bin/orvek-demo --database "sqlite:$db")
fi

if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ]; then
  exec build/bin/orvek-host --database "sqlite:$db" "$@"
fi
out=${ORVEK_OUTPUT:-$PWD/var/relatorio-movimentacao.pdf}
exec build/bin/orvek-report --database "sqlite:$db" --from 01/12/2025 --to 31/12/2025 --output "$out" "$@"
