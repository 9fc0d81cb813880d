#!/usr/bin/env bash
# Legacy .doc reader against word-extractor (npm) on the same large .doc written by
# LibreOffice: median time of one read and peak memory, each tool in its own process.
# Usage: bench/word/run-doc.sh [BUILD_DIR] [SECTIONS]   (default build and 350 sections;
# needs orvane-doc-bench built there, soffice, and ui/node_modules)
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
peer="$(node "$repo/bench/word/measure-word-extractor.mjs" "$work/large-doc.doc" 5)"
echo "ours: $ours"
echo "word-extractor: $peer"
node -e '
  const [o, p] = process.argv.slice(1).map((j) => JSON.parse(j));
  console.log("| reader | median time of one read | peak memory |");
  console.log("|---|---|---|");
  console.log(`| ours (native) | ${o.ms} ms | ${Math.round(o.peakMB)} MB |`);
  console.log(`| word-extractor (Node) | ${p.ms} ms | ${p.peakMB} MB |`);
  console.log(`\nword-extractor time ÷ ours: ${(p.ms / o.ms).toFixed(1)}×, memory ${(p.peakMB / o.peakMB).toFixed(1)}×`);
' "$ours" "$peer"
