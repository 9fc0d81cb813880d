#!/usr/bin/env bash
# Saving the generated 1 000 000-cell workbook, as LibreOffice saves it, after a one-cell
# edit: ours against SheetJS reading and writing it, in Debian's Chromium; sizes against
# the original's.
# Usage: bench/sheet/run-save.sh [BUILD_DIR]   (default build; needs engine-wasm-out built
# there, ui/node_modules and soffice; SAVE_ORIGINALS=DIR reuses converted originals)
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$repo/build}" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export ORVANE_WASM_DIR="$build/engine-wasm-out"
(cd "$repo/ui" && npx tsc --strict --outDir "$work/js" --module esnext --target es2022 --moduleResolution bundler \
  --skipLibCheck --types node src/engine/sheet.ts src/engine/sheetView.ts src/engine/bridge.ts \
  src/engine/engine-module.d.ts)
sed -i "s#from \"./bridge\"#from \"./bridge.js\"#" "$work/js/sheet.js" "$work/js/sheetView.js"
sed -i "s#from \"./sheetView\"#from \"./sheetView.js\"#" "$work/js/sheet.js"
export SHEET_JS_DIR="$work/js"
cd "$repo/ui"
if [ -n "${SAVE_ORIGINALS:-}" ]; then
  # A folder holding bench.xlsx and bench.xls from an earlier run's conversion.
  cp "$SAVE_ORIGINALS/bench.xlsx" "$SAVE_ORIGINALS/bench.xls" "$work/"
else
  node "$repo/bench/sheet/generate.mjs" "$work/generated"
  # The originals are written by real office software: LibreOffice saves the generated
  # workbook as .xlsx and as .xls, deflating as office files are deflated.
  for target in 'xlsx:Calc MS Excel 2007 XML' 'xls:MS Excel 97'; do
    soffice -env:UserInstallation="file://$work/lo-profile" --headless --norestore \
      --convert-to "$target" --outdir "$work" "$work/generated/bench.xlsx" >/dev/null 2>&1
  done
  for f in bench.xlsx bench.xls; do
    [ -s "$work/$f" ] || { echo "LibreOffice wrote no $f" >&2; exit 1; }
  done
fi
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
node "$repo/bench/sheet/save-chromium.mjs" "$work"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
