#!/usr/bin/env bash
# Saving the generated 1 000 000-cell workbook after a one-cell edit, ours against SheetJS
# reading and writing it, in Debian's Chromium; sizes against the original's.
# Usage: bench/sheet/run-save.sh [BUILD_DIR]   (default build; needs engine-wasm-out built
# there, and ui/node_modules)
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$repo/build}" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export ORVANE_WASM_DIR="$build/engine-wasm-out"
(cd "$repo/ui" && npx tsc --outDir "$work/js" --module esnext --target es2022 --moduleResolution bundler \
  --skipLibCheck --types node src/engine/sheet.ts src/engine/sheetView.ts src/engine/bridge.ts \
  src/engine/engine-module.d.ts)
sed -i "s#from \"./bridge\"#from \"./bridge.js\"#" "$work/js/sheet.js" "$work/js/sheetView.js"
sed -i "s#from \"./sheetView\"#from \"./sheetView.js\"#" "$work/js/sheet.js"
export SHEET_JS_DIR="$work/js"
cd "$repo/ui"
node "$repo/bench/sheet/generate.mjs" "$work"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
node "$repo/bench/sheet/save-chromium.mjs" "$work"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
