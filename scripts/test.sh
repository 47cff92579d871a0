#!/usr/bin/env bash
# Installs what is needed, builds (plain and with ASan+UBSan), starts a throwaway
# PostgreSQL cluster and runs every test on both builds, then each fuzz target for a
# bounded time (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
scripts/build.sh release
scripts/build.sh sanitize

source scripts/pg-cluster.sh
trap pg_cluster_stop EXIT
pg_cluster_start

export QT_QPA_PLATFORM=offscreen
status=0
ctest --test-dir build --output-on-failure -j 2 || status=1
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j 2 || status=1
scripts/fuzz.sh || status=1
exit $status
