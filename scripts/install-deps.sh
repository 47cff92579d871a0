#!/usr/bin/env bash
# Installs the Debian packages a job needs (idempotent): scripts/install-deps.sh [run|test]
#   run   building and running the programs (scripts/run.sh)
#   test  also the tests, benchmarks, fuzzing and the package check (scripts/test.sh)
set -euo pipefail
kind=${1:-test}
packages=(cmake ninja-build g++ pkg-config ccache qt6-base-dev zlib1g-dev libdeflate-dev libgmp-dev libpq-dev libsqlite3-dev
          fonts-liberation qttranslations5-l10n)
case "$kind" in
  run) ;;
  test) packages+=(poppler-utils xvfb xauth sqlite3 libgtest-dev libgmock-dev libbenchmark-dev postgresql-15
                   python3-openpyxl clang libclang-rt-14-dev dpkg-dev file lintian) ;;
  *) echo "uso: $0 [run|test]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Instalando: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
