#!/usr/bin/env bash
# package_test.sh BUILD_DIR VERSION: builds the .deb with cpack, checks it with lintian,
# unpacks it into a scratch root and runs the programs from there in a clean environment
# with a fresh home, as a user who installed the package would.
set -euo pipefail
build=$1
version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
falha() { echo "FALHOU: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$scratch/pacote" >"$scratch/cpack.log" 2>&1 \
  || { cat "$scratch/cpack.log" >&2; falha "cpack"; }
deb=$scratch/pacote/orvek_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || falha "o pacote não se chama $(basename "$deb"): $(ls "$scratch/pacote")"

[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || falha "versão do pacote"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6printsupport6 libpq5 libsqlite3-0 qt6-qpa-plugins fonts-liberation; do
  [[ $depends == *"$needed"* ]] || falha "o pacote não depende de $needed: $depends"
done

# Lintian: errors fail the test; warnings are shown.
lintian --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>&1 || true
cat "$scratch/lintian.log" >&2
! grep -q '^E:' "$scratch/lintian.log" || falha "lintian encontrou erros"

root=$scratch/raiz
dpkg-deb -x "$deb" "$root"
lib=$(dirname "$(find "$root/usr/lib" -name libOrvekMovimentacao.so)")
[[ $lib == "$root"/usr/lib/*/orvek ]] || falha "o módulo está em $lib"
for f in usr/share/orvek/postgres/schema.sql usr/share/orvek/sqlite/schema.sql \
         usr/share/applications/orvek.desktop usr/share/icons/hicolor/scalable/apps/orvek.svg \
         usr/share/bash-completion/completions/orvek-report usr/share/doc/orvek/copyright; do
  [ -f "$root/$f" ] || falha "falta /$f"
done

# Nothing may lead back into the build tree: each binary finds the package's libraries
# through a RUNPATH relative to itself.
for elf in "$root"/usr/bin/* "$lib"/*.so; do
  runpath=$(readelf -d "$elf" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  [[ $runpath == '$ORIGIN'* ]] || falha "$(basename "$elf") tem RUNPATH '$runpath'"
  missing=$(env -i ldd "$elf" | grep 'not found' || true)
  [ -z "$missing" ] || falha "$(basename "$elf"): $missing"
done

home=$scratch/casa
mkdir -p "$home"
roda() { env -i HOME="$home" PATH="$root/usr/bin:/usr/bin:/bin" LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen "$@"; }

for program in orvek-host orvek-report orvek-demo orvek-admin; do
  [ "$(roda "$program" --version)" = "$program $version" ] || falha "$program --version"
  page=$root/usr/share/man/man1/$program.1.gz
  zcat "$page" | grep -q "orvek $version" || falha "a página de manual de $program não traz a versão"
done

# With no settings the report says how to start, in the user's language, and writes nothing.
if roda orvek-report --from 01/12/2025 --to 31/12/2025 --output "$scratch/nada.pdf" 2>"$scratch/inicio.txt"; then
  falha "orvek-report sem configurações terminou com sucesso"
fi
grep -q "orvek-demo --setup" "$scratch/inicio.txt" || falha "sem configurações: $(cat "$scratch/inicio.txt")"
[ ! -e "$scratch/nada.pdf" ] || falha "sem configurações gravou um relatório"

# The user's demo goes where XDG says, private to the user.
roda orvek-demo --setup --movements 3000 2>"$scratch/demo.txt" || { cat "$scratch/demo.txt" >&2; falha "orvek-demo --setup"; }
for f in "$home/.config/orvek/orvek.conf" "$home/.local/share/orvek/demo.db"; do
  [ "$(stat -c %a "$f")" = 600 ] || falha "$f não é privado"
done
roda orvek-demo --setup >/dev/null 2>&1 || falha "um segundo orvek-demo --setup falhou"
roda orvek-admin verifica "sqlite:$home/.local/share/orvek/demo.db" >/dev/null || falha "orvek-admin verifica"

roda orvek-report --from 01/12/2025 --to 31/12/2025 --output "$scratch/dezembro.pdf" 2>"$scratch/relatorio.txt" \
  || { cat "$scratch/relatorio.txt" >&2; falha "orvek-report"; }
text=$(pdftotext -layout "$scratch/dezembro.pdf" -)
for expected in "Movimentação de Materiais" "Período: 01/12/2025 a 31/12/2025" "Valor Total"; do
  [[ $text == *"$expected"* ]] || falha "o PDF não traz \"$expected\""
done

# The desktop program loads the installed module (the loader names each file it opens). It
# is killed, so it gets the runtime folder a desktop session gives rather than one of its own.
mkdir -m 700 "$scratch/run"
roda XDG_RUNTIME_DIR="$scratch/run" LD_DEBUG=files orvek-host --report >/dev/null 2>"$scratch/host.txt" &
host=$!
for _ in $(seq 60); do
  grep -q "file=$lib/libOrvekMovimentacao.so" "$scratch/host.txt" && break
  sleep 0.5
done
kill "$host" 2>/dev/null || true
wait "$host" 2>/dev/null || true
grep -q "file=$lib/libOrvekMovimentacao.so" "$scratch/host.txt" || falha "orvek-host não carregou o módulo instalado"

# XDG_CONFIG_HOME and XDG_DATA_HOME move both files.
roda env XDG_CONFIG_HOME="$scratch/conf" XDG_DATA_HOME="$scratch/dados" orvek-demo --setup --movements 500 >/dev/null 2>&1 \
  || falha "orvek-demo --setup com XDG_*"
[ -f "$scratch/conf/orvek/orvek.conf" ] && [ -f "$scratch/dados/orvek/demo.db" ] || falha "XDG_* não foi seguido"
echo "pacote $(basename "$deb") verificado" >&2
