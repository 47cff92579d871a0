#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz) and runs each for a bounded time,
# ORVEK_FUZZ_SECONDS (default 20), on its corpus in fuzz/corpus. New inputs go to a
# temporary folder, so the corpus in the tree stays as committed; a crash leaves its input
# in build-fuzz/crashes.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${ORVEK_FUZZ_SECONDS:-20}
flags=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
  flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ "${flags[@]}" >/dev/null
cmake --build build-fuzz -j "$(nproc)"
mkdir -p build-fuzz/crashes
status=0
for target in dialect parameters masks sheet; do
  scratch=$(mktemp -d)
  echo "fuzz_$target: ${seconds} s" >&2
  if ! build-fuzz/fuzz_$target -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix=build-fuzz/crashes/$target- "$scratch" fuzz/corpus/$target >build-fuzz/$target.log 2>&1; then
    echo "fuzz_$target falhou; veja build-fuzz/$target.log" >&2
    status=1
  fi
  rm -rf "$scratch"
done
exit $status
