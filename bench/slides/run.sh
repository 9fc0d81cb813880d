#!/usr/bin/env bash
# Presentation engine against pptx-preview on the same generated 200-slide deck (written by
# LibreOffice, never committed): load to the first slide drawn, and every slide drawn.
# Ours natively (orvane-slides-bench), pptx-preview in Debian's Chromium; three runs each,
# the median reported.
# Usage: bench/slides/run.sh [BUILD_DIR] [SLIDES]   (needs orvane-slides-bench built there,
# soffice, and ui/node_modules)
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$repo/build}" && pwd)"
count="${2:-200}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

deck="$(python3 "$repo/bench/slides/make-deck.py" "$work" "$count" 2>/dev/null)"
ls -l "$deck" | awk '{print "deck: " $5 " bytes"}'

for i in 1 2 3; do "$build/engine/slides/orvane-slides-bench" "$deck"; done >"$work/ours.jsonl"
(cd "$repo/ui" && for i in 1 2 3; do node "$repo/bench/slides/peer-chromium.mjs" "$deck"; done) >"$work/peer.jsonl"

node -e '
  const fs = require("fs");
  const lines = (f) => fs.readFileSync(f, "utf8").trim().split("\n").map((l) => JSON.parse(l));
  const median = (xs) => xs.sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  const ours = lines(process.argv[1]), peer = lines(process.argv[2]);
  const o1 = median(ours.map((m) => m.firstSlideMs)), oAll = median(ours.map((m) => m.allSlidesMs));
  const p1 = median(peer.filter((m) => m.mode === "slide").map((m) => m.ms));
  const pAll = median(peer.filter((m) => m.mode === "list").map((m) => m.ms));
  console.log("| measure | ours (native) | pptx-preview (Chromium) | pptx-preview ÷ ours |");
  console.log("|---|---|---|---|");
  console.log(`| load to first slide drawn | ${o1.toFixed(0)} ms | ${p1} ms | ${(p1 / o1).toFixed(1)}× |`);
  console.log(`| every slide extracted and drawn | ${oAll.toFixed(0)} ms | ${pAll} ms | ${(pAll / oAll).toFixed(1)}× |`);
  const cpu1 = median(ours.map((m) => m.firstSlideCpuMs)), cpuAll = median(ours.map((m) => m.allSlidesCpuMs));
  console.log(`\nours: ${ours[0].slides} slides, ${(ours[0].svgBytes / 1e6).toFixed(1)} MB of drawings, ` +
    `processor time ${cpu1.toFixed(0)} ms to the first slide and ${cpuAll.toFixed(0)} ms for all, ` +
    `peak ${median(ours.map((m) => m.peakMB))} MB`);
' "$work/ours.jsonl" "$work/peer.jsonl"
