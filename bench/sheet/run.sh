#!/usr/bin/env bash
# Workbook codec against SheetJS on the same generated 1 000 000-cell workbook, as .xlsx
# and .xls: read and write times and peak memory, each measurement in its own process:
# natively, as WebAssembly in Node and in Chromium, and SheetJS in Node and in Chromium.
# Usage: bench/sheet/run.sh [BUILD_DIR]   (default build; needs orvane-sheet-bench and
# engine-wasm-out built there, and ui/node_modules)
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$repo/build}" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
bench="$repo/bench/sheet"
export ORVANE_WASM_DIR="$build/engine-wasm-out"

# The page's wrapper compiled to plain JavaScript, importing the built engine module.
(cd "$repo/ui" && npx tsc --outDir "$work/js" --module esnext --target es2022 --moduleResolution bundler \
  --skipLibCheck --types node src/engine/sheet.ts src/engine/sheetView.ts src/engine/bridge.ts src/engine/engine-module.d.ts)
sed -i "s#@engine-wasm/orvane-engine.mjs#$ORVANE_WASM_DIR/orvane-engine.mjs#" "$work/js/bridge.js"
sed -i "s#from \"./bridge\"#from \"./bridge.js\"#" "$work/js/sheet.js" "$work/js/sheetView.js"
sed -i "s#from \"./sheetView\"#from \"./sheetView.js\"#" "$work/js/sheet.js"
export SHEET_JS_DIR="$work/js"

cd "$repo/ui"
node "$bench/generate.mjs" "$work"
ls -l "$work"/bench.xlsx "$work"/bench.xls | awk '{print $5, $9}'

native="$build/engine/sheet/orvane-sheet-bench"
node_run() { node --no-experimental-fetch --max-old-space-size=8192 "$@"; }
row() { # label, then the JSON lines of ours native, ours wasm and SheetJS
  node -e '
    const [label, n, w, s] = [process.argv[1], ...process.argv.slice(2).map((j) => JSON.parse(j))];
    const cell = (m) => `${m.ms} ms, ${Math.round(m.peakMB)} MB`;
    const ratio = (m) => (s.ms / m.ms).toFixed(1);
    console.log(`| ${label} | ${cell(n)} | ${cell(w)} | ${cell(s)} | ${ratio(n)}× / ${ratio(w)}× |`);
  ' "$@"
}
echo "| step | ours native | ours WebAssembly (Node) | SheetJS (Node) | SheetJS time ÷ ours (native / wasm) |"
echo "|---|---|---|---|---|"
row "read .xlsx" "$("$native" read "$work/bench.xlsx")" "$(node_run "$bench/measure-wasm.mjs" read "$work/bench.xlsx")" \
  "$(node_run "$bench/measure-sheetjs.mjs" read "$work/bench.xlsx")"
row "read .xls" "$("$native" read "$work/bench.xls")" "$(node_run "$bench/measure-wasm.mjs" read "$work/bench.xls")" \
  "$(node_run "$bench/measure-sheetjs.mjs" read "$work/bench.xls")"
row "write .xlsx" "$("$native" write "$work/bench.xlsx")" "$(node_run "$bench/measure-wasm.mjs" write)" \
  "$(node_run "$bench/measure-sheetjs.mjs" write)"

echo
# The same steps in Debian's Chromium, ours and SheetJS each in a fresh browser.
node "$bench/measure-chromium.mjs" "$work"
