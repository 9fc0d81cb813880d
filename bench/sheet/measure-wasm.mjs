// The codec in WebAssembly under Node, through the page's own wrapper (ui/src/engine/
// sheet.ts compiled by run.sh into SHEET_JS_DIR): `read FILE` (readWorkbook, to the
// page's rows) or `write` (the benchmark rows through writeWorkbook).
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { benchRows } from "./rows.mjs";

const [op, file] = process.argv.slice(2);
const dir = process.env.SHEET_JS_DIR;
// The module's Node branch expects CommonJS globals even in its ES-module form.
globalThis.__dirname = process.env.ORVANE_WASM_DIR;
globalThis.require = createRequire(import.meta.url);
const { loadEngine } = await import(join(dir, "bridge.js"));
const { readWorkbook, writeWorkbook } = await import(join(dir, "sheet.js"));
await loadEngine({ wasmBinary: readFileSync(join(process.env.ORVANE_WASM_DIR, "orvane-engine.wasm")) });

let ms;
if (op === "read") {
  const bytes = new Uint8Array(readFileSync(file));
  const start = performance.now();
  const sheets = await readWorkbook(bytes);
  ms = performance.now() - start;
  if (!sheets.length) throw new Error("nothing read");
} else {
  const rows = benchRows();
  const start = performance.now();
  const out = await writeWorkbook([{ name: "Bench", rows }]);
  ms = performance.now() - start;
  if (!out.length) throw new Error("nothing written");
}
const peakMB = process.resourceUsage().maxRSS / 1024;
console.log(JSON.stringify({ op, ms: Math.round(ms), peakMB: Math.round(peakMB) }));
