#!/usr/bin/env bash
# Configures and builds one tree: scripts/build.sh [release|sanitize|programs]
#   release   build/, everything: programs, tests, benchmarks
#   sanitize  build-asan/, everything with ASan+UBSan
#   programs  build/, only the programs and the module they load (what scripts/run.sh runs)
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-release}
targets=()
case "$kind" in
  release)  dir=build;      flags=(-DCMAKE_BUILD_TYPE=Release -DORVEK_WERROR=ON -DORVEK_TESTS=ON) ;;
  sanitize) dir=build-asan; flags=(-DCMAKE_BUILD_TYPE=Debug -DORVEK_SANITIZE=ON -DORVEK_WERROR=ON -DORVEK_TESTS=ON) ;;
  programs) dir=build;      flags=(-DCMAKE_BUILD_TYPE=Release -DORVEK_WERROR=ON)
            targets=(--target orvek-host orvek-report orvek-demo orvek-admin orvek_module) ;;
  *) echo "uso: $0 [release|sanitize|programs]" >&2; exit 2 ;;
esac
# ccache, when present, makes rebuilds of an unchanged tree cheap, also from another clone.
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
  flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
