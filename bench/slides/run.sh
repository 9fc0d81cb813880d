#!/usr/bin/env bash
# Presentation engine against pptx-preview on the same generated 200-slide deck (written by
# LibreOffice, never committed): load to the first slide drawn, the whole deck opened as the
# view opens it (every slide's texts read; slides are assembled when drawn), and every slide
# assembled and drawn; and
# our save (every text replaced, the package regenerated; pptx-preview does not save).
# Ours natively (orvane-slides-bench) and as WebAssembly in Debian's Chromium through the
# page's wrapper, pptx-preview in the same Chromium; five runs each, the median reported.
# Usage: bench/slides/run.sh [BUILD_DIR] [SLIDES]   (needs orvane-slides-bench and
# engine-wasm-out built there, or ORVANE_WASM_DIR set to a folder with orvane-engine.mjs;
# soffice, and ui/node_modules; python3-skimage for the similarity)
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$repo/build}" && pwd)"
count="${2:-200}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export ORVANE_WASM_DIR="${ORVANE_WASM_DIR:-$build/engine-wasm-out}"

# The page's wrapper compiled to plain JavaScript, importing the built engine module.
(cd "$repo/ui" && npx tsc --outDir "$work/js" --module esnext --target es2022 --moduleResolution bundler \
  --strict --skipLibCheck --types node src/engine/slides.ts src/engine/slide-svg.ts src/engine/slides-measure.ts src/engine/bridge.ts \
  src/engine/engine-module.d.ts)
sed -i 's#from "\./\([a-z-]*\)"#from "./\1.js"#' "$work"/js/*.js
export SLIDES_JS_DIR="$work/js"

deck="$(python3 "$repo/bench/slides/make-deck.py" "$work" "$count" 2>/dev/null)"
ls -l "$deck" | awk '{print "deck: " $5 " bytes"}'

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for i in 1 2 3 4 5; do "$build/engine/slides/orvane-slides-bench" "$deck"; done >"$work/ours.jsonl"
(cd "$repo/ui" && for i in 1 2 3 4 5; do node "$repo/bench/slides/ours-chromium.mjs" "$deck"; done) >"$work/wasm.jsonl"
(cd "$repo/ui" && for i in 1 2 3 4 5; do node "$repo/bench/slides/peer-chromium.mjs" "$deck"; done) >"$work/peer.jsonl"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

node -e '
  const fs = require("fs");
  const lines = (f) => fs.readFileSync(f, "utf8").trim().split("\n").map((l) => JSON.parse(l));
  const median = (xs) => xs.sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  const [ours, wasm, peer] = process.argv.slice(1, 4).map(lines);
  const o1 = median(ours.map((m) => m.firstSlideMs)), oAll = median(ours.map((m) => m.allSlidesMs));
  const oOpen = median(ours.map((m) => m.openMs));
  const wOpen = median(wasm.filter((m) => m.mode === "extracted").map((m) => m.ms));
  const w1 = median(wasm.filter((m) => m.mode === "first").map((m) => m.ms));
  const wAll = median(wasm.filter((m) => m.mode === "all").map((m) => m.ms));
  const wSave = median(wasm.filter((m) => m.save).map((m) => m.ms));
  const p1 = median(peer.filter((m) => m.mode === "slide").map((m) => m.ms));
  const pAll = median(peer.filter((m) => m.mode === "list").map((m) => m.ms));
  const r = (a, b) => (a / b).toFixed(1) + "×";
  console.log("| measure | ours (native) | ours (WebAssembly, Chromium) | pptx-preview (Chromium) | pptx-preview ÷ ours (native / WebAssembly) |");
  console.log("|---|---|---|---|---|");
  console.log(`| load to first slide drawn | ${o1.toFixed(0)} ms | ${w1} ms | ${p1} ms | ${r(p1, o1)} / ${r(p1, w1)} |`);
  console.log(`| whole deck opened (texts of every slide) | ${oOpen.toFixed(0)} ms | ${wOpen} ms | ${pAll} ms | ${r(pAll, oOpen)} / ${r(pAll, wOpen)} |`);
  console.log(`| every slide assembled and drawn | ${oAll.toFixed(0)} ms | ${wAll} ms | ${pAll} ms | ${r(pAll, oAll)} / ${r(pAll, wAll)} |`);
  const cpu1 = median(ours.map((m) => m.firstSlideCpuMs)), cpuAll = median(ours.map((m) => m.allSlidesCpuMs));
  const shown = wasm.find((m) => m.mode === "all");
  console.log(`\nours: ${ours[0].slides} slides, ${(ours[0].svgBytes / 1e6).toFixed(1)} MB of drawings standing alone, ` +
    `${(shown.markupBytes / 1e6).toFixed(1)} MB as the page holds them (${shown.images} pictures, each deck picture one blob URL), ` +
    `native processor time ${cpu1.toFixed(0)} ms to the first slide and ${cpuAll.toFixed(0)} ms for all, ` +
    `peak ${median(ours.map((m) => m.peakMB))} MB; canvas measurements in Chromium: ` +
    `${wasm.find((m) => m.mode === "first").measured} to the first slide, ${wasm.find((m) => m.mode === "all").measured} for all`);
  const save = median(ours.map((m) => m.saveMs)), saveCpu = median(ours.map((m) => m.saveCpuMs));
  const original = fs.statSync(process.argv[4]).size;
  console.log(`save (every text on every slide replaced, package regenerated, ${(ours[0].savedBytes / 1e6).toFixed(2)} MB ` +
    `against the original ${(original / 1e6).toFixed(2)} MB, ${(ours[0].savedBytes / original).toFixed(3)}×): ` +
    `native ${save.toFixed(0)} ms (processor ${saveCpu.toFixed(0)} ms), WebAssembly in Chromium ${wSave} ms`);
' "$work/ours.jsonl" "$work/wasm.jsonl" "$work/peer.jsonl" "$deck"

# How alike our drawings are to LibreOffice's renders of the fixture decks (SSIM per slide,
# greyscale, 960 pixels wide): each deck's mean and the mean over every slide.
for deck in hand-graphics lo-graphics lo-16x9 hand-features; do
  /usr/bin/python3 "$repo/engine/slides/tests/similarity/slide_similarity.py" \
    --cli "$build/engine/cli/orvane-engine" --deck "$repo/fixtures/slides/$deck.pptx" --floors 0 \
    --work "$work/similarity" --json "$work/similarity-$deck.json" | tail -1
done
python3 -c '
import json, sys
scores = [s for f in sys.argv[1:] for s in json.load(open(f))["scores"]]
print(f"similarity to LibreOffice over {len(scores)} slides: mean {sum(scores) / len(scores):.3f}")
' "$work"/similarity-*.json
