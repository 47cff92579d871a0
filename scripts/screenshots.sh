#!/usr/bin/env bash
# The README's screenshots (docs/janela-criterios.png, docs/visualizacao.png): the criteria
# window and the preview of December 2025 over the demo database, drawn under Xvfb.
# Run scripts/run.sh once first: it makes the demo database and its settings.
set -euo pipefail
cd "$(dirname "$0")/.."
export ORVEK_CONFIG=${ORVEK_CONFIG:-$PWD/var/orvek.conf}
if [ ! -f var/demo.db ] || [ ! -f "$ORVEK_CONFIG" ]; then
  echo "Falta o banco de demonstração: rode scripts/run.sh antes." >&2
  exit 1
fi
# The drawing program lives with the tests, which the main job does not build.
scripts/install-deps.sh test
cmake -S . -B build -DORVEK_TESTS=ON >/dev/null
cmake --build build --target report_screenshots >/dev/null
mkdir -p docs
xvfb-run -a -s "-screen 0 1280x900x24" env QT_QPA_PLATFORM=xcb build/bin/report_screenshots docs
echo "docs/janela-criterios.png e docs/visualizacao.png gravados." >&2
