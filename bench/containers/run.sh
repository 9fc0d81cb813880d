#!/usr/bin/env bash
# Container benchmarks, run on demand: bench/containers/run.sh [BUILD_DIR]
# Generates the large package under /tmp (never committed) and measures the engine
# against JSZip and @xmldom/xmldom in Node, against DOMParser in Chromium, and natively.
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
export ORVANE_WASM_DIR="$PWD/$build/engine-wasm-out"
work="${BENCH_DIR:-/tmp/orvane-bench-containers}"
mkdir -p "$work"

[ -f "$work/large.pptx" ] || node bench/containers/make-package.mjs
g++ -O2 -std=c++20 -Iengine bench/containers/native-bench.cpp \
  "$build/engine/liborvane_engine.a" $(pkg-config --libs pugixml libdeflate) -o "$work/native-bench"

echo "## ZIP in Node"; node bench/containers/zip-bench.mjs
echo; echo "## XML in Node"; node bench/containers/xml-bench.mjs
echo; echo "## XML in Chromium"; node bench/containers/xml-chromium.mjs
echo; echo "## Native"; "$work/native-bench" "$work/large.pptx" ppt/slides/slide1.xml
