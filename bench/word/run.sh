#!/usr/bin/env bash
# DOCX-to-HTML converter against mammoth on the same large .docx (a few hundred pages of
# headings, formatted paragraphs, lists, tables with merged cells and pictures, written
# by LibreOffice from bench.fodt): conversion time and peak memory, natively and in Node
# for mammoth, then both in Debian's Chromium (ours as WebAssembly). Each measurement
# runs in its own process; the median of RUNS is shown.
# Usage: bench/word/run.sh [BUILD_DIR] [SECTIONS] [RUNS]   (BUILD_DIR needs
# orvane-docx-bench and, for Chromium, engine-wasm-out; ui/node_modules installed)
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$repo/build}" && pwd)"
sections="${2:-200}"
runs="${3:-3}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
bench="$repo/bench/word"

node "$bench/generate-large.mjs" "$work" "$sections"
soffice -env:UserInstallation="file://$work/profile" --headless --norestore \
  --convert-to 'docx:MS Word 2007 XML' --outdir "$work" "$work/bench.fodt" >/dev/null 2>&1
test -f "$work/bench.docx" || { echo "LibreOffice did not write bench.docx" >&2; exit 1; }
soffice -env:UserInstallation="file://$work/profile" --headless --norestore \
  --convert-to pdf --outdir "$work" "$work/bench.docx" >/dev/null 2>&1
echo "bench.docx: $(stat -c %s "$work/bench.docx") bytes, $(pdfinfo "$work/bench.pdf" | awk '/^Pages/ {print $2}') pages"
echo

median() { # field, then JSON lines
  node -e '
    const [field, ...lines] = process.argv.slice(1);
    const v = lines.map((l) => JSON.parse(l)[field]).sort((a, b) => a - b);
    console.log(v[Math.floor(v.length / 2)]);
  ' "$@"
}
native=() mam=()
for ((i = 0; i < runs; i++)); do
  native+=("$("$build/engine/word/orvane-docx-bench" "$work/bench.docx")")
  mam+=("$(cd "$repo/ui" && node "$bench/measure-mammoth.mjs" "$work/bench.docx")")
done
n_ms=$(median ms "${native[@]}") n_mb=$(median peakMB "${native[@]}")
m_ms=$(median ms "${mam[@]}") m_mb=$(median peakMB "${mam[@]}")
echo "| where | ours | mammoth | mammoth time ÷ ours |"
echo "|---|---|---|---|"
echo "| native / Node (peak RSS) | $n_ms ms, ${n_mb%.*} MB | $m_ms ms, ${m_mb%.*} MB | $(node -e "console.log(($m_ms / $n_ms).toFixed(1))")× |"

if [[ -f "$build/engine-wasm-out/orvane-engine.mjs" ]]; then
  # The page's wrapper compiled to plain JavaScript, importing the built engine module.
  (cd "$repo/ui" && npx tsc --strict --outDir "$work/js" --module esnext --target es2022 --moduleResolution bundler \
    --skipLibCheck --types node src/engine/word.ts src/engine/bridge.ts src/engine/engine-module.d.ts)
  # Node-style specifiers: every relative import of the compiled files gains its ".js".
  sed -i -E 's#(from "\./[^".]+)"#\1.js"#' "$work/js"/*.js
  (cd "$repo/ui" && WORD_JS_DIR="$work/js" ORVANE_WASM_DIR="$build/engine-wasm-out" \
    node "$bench/measure-chromium.mjs" "$work/bench.docx" "$runs")
fi
