#!/usr/bin/env bash
# Legacy .doc reader against word-extractor (npm) on the same large .doc written by
# LibreOffice: median time of one read and peak memory, each reader in its own process:
# ours natively, ours as WebAssembly in Node through the page's wrapper (when the build
# has engine-wasm-out), and word-extractor in Node.
# Usage: bench/word/run-doc.sh [BUILD_DIR] [SECTIONS]   (default build and 350 sections;
# needs orvane-doc-bench built there, soffice, pdfinfo and ui/node_modules)
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$repo/build}" && pwd)"
sections="${2:-350}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cd "$repo/ui"
node "$repo/bench/word/generate-large-doc.mjs" "$work" "$sections"
soffice -env:UserInstallation="file://$work/profile" --headless --norestore \
  --convert-to 'doc:MS Word 97' --outdir "$work" "$work/large-doc.fodt" >/dev/null 2>&1
test -f "$work/large-doc.doc" || { echo "LibreOffice wrote no .doc" >&2; exit 1; }
soffice -env:UserInstallation="file://$work/profile" --headless --norestore \
  --convert-to pdf --outdir "$work" "$work/large-doc.doc" >/dev/null 2>&1
echo "document: $(stat -c %s "$work/large-doc.doc") bytes, $(pdfinfo "$work/large-doc.pdf" | awk '/^Pages:/ {print $2}') pages"

ours="$("$build/engine/word/orvane-doc-bench" "$work/large-doc.doc" 5)"
wasm='null'
if [ -f "$build/engine-wasm-out/orvane-engine.wasm" ]; then
  export ORVANE_WASM_DIR="$build/engine-wasm-out"
  # The page's wrapper compiled to plain JavaScript, importing the built engine module.
  npx tsc --strict --outDir "$work/js" --module esnext --target es2022 --moduleResolution bundler \
    --skipLibCheck --types node src/engine/word.ts src/engine/bridge.ts src/engine/engine-module.d.ts
  sed -i "s#@engine-wasm/orvane-engine.mjs#$ORVANE_WASM_DIR/orvane-engine.mjs#" "$work/js/bridge.js"
  sed -i "s#from \"./bridge\"#from \"./bridge.js\"#" "$work/js/word.js"
  wasm="$(WORD_JS_DIR="$work/js" node --no-experimental-fetch "$repo/bench/word/measure-doc-wasm.mjs" "$work/large-doc.doc" 5)"
fi
peer="$(node "$repo/bench/word/measure-word-extractor.mjs" "$work/large-doc.doc" 5)"
echo "ours native: $ours"
echo "ours WebAssembly: $wasm"
echo "word-extractor: $peer"
node -e '
  const [o, w, p] = process.argv.slice(1).map((j) => JSON.parse(j));
  console.log("| reader | median time of one read | peak memory | word-extractor time ÷ this |");
  console.log("|---|---|---|---|");
  const row = (label, m) =>
    console.log(`| ${label} | ${m.ms} ms | ${Math.round(m.peakMB)} MB | ${(p.ms / m.ms).toFixed(1)}× |`);
  row("ours (native)", o);
  if (w) row("ours (WebAssembly, Node)", w);
  row("word-extractor (Node)", p);
' "$ours" "$wasm" "$peer"
