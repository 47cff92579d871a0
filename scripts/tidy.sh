#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy at the root) over the project's sources with the release
# tree's compile database: scripts/tidy.sh [file regex]. Exits non-zero on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/compile_commands.json ] || scripts/build.sh release
run-clang-tidy -quiet -p build -j "$(nproc)" "${1:-^$PWD/(platform|server|data|forms|lookup|errors|report|module|host|demo|testing|bench)/}"
