// The legacy .doc reader in WebAssembly under Node, through the page's own wrapper
// (ui/src/engine/word.ts compiled by run-doc.sh into WORD_JS_DIR): `node
// measure-doc-wasm.mjs FILE [RUNS]` reads the file RUNS times (default 5) with its
// formatting into the page's HTML fragment and prints one JSON line: the median time of
// one read and peak resident memory.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";

const [file, runArg] = process.argv.slice(2);
const runs = Math.max(1, Number(runArg ?? 5));
const dir = process.env.WORD_JS_DIR;
// The module's Node branch expects CommonJS globals even in its ES-module form.
globalThis.__dirname = process.env.ORVANE_WASM_DIR;
globalThis.require = createRequire(import.meta.url);
const { loadEngine } = await import(join(dir, "bridge.js"));
const { convertDocxToHtml } = await import(join(dir, "word.js"));
await loadEngine({ wasmBinary: readFileSync(join(process.env.ORVANE_WASM_DIR, "orvane-engine.wasm")) });

const bytes = new Uint8Array(readFileSync(file));
const times = [];
let htmlLength = 0;
for (let i = 0; i < runs; i++) {
  const start = performance.now();
  htmlLength = (await convertDocxToHtml(bytes.slice())).html.length;
  times.push(performance.now() - start);
}
times.sort((a, b) => a - b);
const peakMB = process.resourceUsage().maxRSS / 1024;
console.log(JSON.stringify({ ms: Math.round(times[Math.floor(runs / 2)] * 10) / 10, peakMB: Math.round(peakMB), htmlLength }));
