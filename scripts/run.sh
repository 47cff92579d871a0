#!/usr/bin/env bash
# The main job: the movement report on the embedded SQLite demo database. Opens the GUI
# host where a display exists; otherwise writes the report as a PDF.
# Extra arguments go to orvek-report (headless) or orvek-host (GUI).
set -euo pipefail
cd "$(dirname "$0")/.."
passo() { echo "==> $*" >&2; }

passo "Verificando os pacotes do sistema"
scripts/install-deps.sh run
passo "Compilando os programas e o módulo em build/"
scripts/build.sh programs >&2

mkdir -p var
export ORVEK_CONFIG=${ORVEK_CONFIG:-$PWD/var/orvek.conf}
db=$PWD/var/demo.db
if [ ! -f "$ORVEK_CONFIG" ] || [ ! -f "$db" ]; then
  # The role password of the demo server is generated once; it lives only in the settings.
  passo "Preparando o banco de demonstração em $db"
  build/bin/orvek-demo --setup
fi

if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ]; then
  passo "Abrindo o programa"
  exec build/bin/orvek-host --database "sqlite:$db" "$@"
fi
out=${ORVEK_OUTPUT:-$PWD/var/relatorio-movimentacao.pdf}
passo "Gravando o relatório de dezembro de 2025 em $out"
exec build/bin/orvek-report --database "sqlite:$db" --from 01/12/2025 --to 31/12/2025 --output "$out" "$@"
