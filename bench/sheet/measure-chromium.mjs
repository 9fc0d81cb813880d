// The codec in WebAssembly and SheetJS side by side in Debian's Chromium: each step in a
// fresh browser, timing `readWorkbook` / `writeWorkbook` (the page's wrapper) against
// `XLSX.read` / `aoa_to_sheet` + `XLSX.write` (SheetJS's browser build). Memory is the
// JavaScript heap plus the engine's WebAssembly memory after the step.
// Usage (from ui/, with SHEET_JS_DIR and ORVANE_WASM_DIR set as run.sh sets them):
//   node ../bench/sheet/measure-chromium.mjs WORK_DIR
import { createRequire } from "node:module";
import { join, resolve } from "node:path";

import { serveEnginePage } from "../engine-page-server.mjs";

const require = createRequire(resolve(process.cwd(), "package.json"));
const { chromium } = require("playwright-core");
const work = process.argv[2];
const benchDir = new URL(".", import.meta.url).pathname;

const { server, origin } = await serveEnginePage({
  jsDir: process.env.SHEET_JS_DIR,
  html: "<!doctype html><title>bench</title>",
  route: (path) => {
    if (path === "/rows.mjs") return join(benchDir, "rows.mjs");
    if (path === "/xlsx.js") return require.resolve("xlsx/dist/xlsx.full.min.js");
    if (path.startsWith("/data/")) return join(work, path.slice(6));
  },
});

async function step(run, args) {
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--no-sandbox", "--enable-precise-memory-info", "--js-flags=--max-old-space-size=8192"],
  });
  try {
    const page = await browser.newPage();
    await page.goto(origin + "/");
    return await page.evaluate(run, { origin, ...args });
  } finally {
    await browser.close();
  }
}

// Both run inside the page: they get their inputs as arguments, not from this module.
const ours = async ({ origin, op, file }) => {
  const { loadEngine } = await import(origin + "/js/bridge.js");
  const { readWorkbook, writeWorkbook } = await import(origin + "/js/sheet.js");
  const { benchRows } = await import(origin + "/rows.mjs");
  const engine = await loadEngine();
  const input = op === "read" ? new Uint8Array(await (await fetch(origin + "/data/" + file)).arrayBuffer()) : benchRows();
  const start = performance.now();
  const out = op === "read" ? await readWorkbook(input) : await writeWorkbook([{ name: "Bench", rows: input }]);
  const ms = performance.now() - start;
  if (!out.length) throw new Error("nothing");
  return { ms: Math.round(ms), heapMB: Math.round((performance.memory.usedJSHeapSize + engine.HEAPU8.length) / 2 ** 20) };
};

const sheetjs = async ({ origin, op, file }) => {
  await new Promise((done, fail) => {
    const s = Object.assign(document.createElement("script"), { src: origin + "/xlsx.js", onload: done, onerror: fail });
    document.head.append(s);
  });
  const { benchRows } = await import(origin + "/rows.mjs");
  const XLSX = window.XLSX;
  const input = op === "read" ? new Uint8Array(await (await fetch(origin + "/data/" + file)).arrayBuffer()) : benchRows();
  const start = performance.now();
  let out;
  if (op === "read") {
    out = XLSX.read(input, { type: "array" }).SheetNames;
  } else {
    const wb = XLSX.utils.book_new();
    XLSX.utils.book_append_sheet(wb, XLSX.utils.aoa_to_sheet(input), "Bench");
    out = XLSX.write(wb, { type: "array", bookType: "xlsx", bookSST: true, compression: true });
  }
  const ms = performance.now() - start;
  if (!out.length && !out.byteLength) throw new Error("nothing");
  return { ms: Math.round(ms), heapMB: Math.round(performance.memory.usedJSHeapSize / 2 ** 20) };
};

console.log("| step (Chromium) | ours WebAssembly | SheetJS | SheetJS time ÷ ours |");
console.log("|---|---|---|---|");
for (const [label, op, file] of [
  ["read .xlsx", "read", "bench.xlsx"],
  ["read .xls", "read", "bench.xls"],
  ["write .xlsx", "write", undefined],
]) {
  const a = await step(ours, { op, file });
  const b = await step(sheetjs, { op, file });
  const cell = (m) => `${m.ms} ms, ${m.heapMB} MB`;
  console.log(`| ${label} | ${cell(a)} | ${cell(b)} | ${(b.ms / a.ms).toFixed(1)}× |`);
}
server.close();
