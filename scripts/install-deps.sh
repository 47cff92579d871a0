#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need (idempotent).
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config qt6-base-dev fonts-liberation poppler-utils xvfb xauth
          libpq-dev libsqlite3-dev sqlite3 ccache libgtest-dev libgmock-dev libbenchmark-dev postgresql-15
          python3-openpyxl qttranslations5-l10n libgmp-dev
          clang libclang-rt-14-dev)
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
