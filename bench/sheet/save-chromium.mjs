// Saving after a one-cell edit in Debian's Chromium, each in a fresh browser: ours
// (`saveWorkbookEdits`, the page's wrapper: the package patched) against SheetJS reading
// the workbook, setting the cell and writing the workbook again. Prints a table row per
// source file with the time and the saved file's size against the original's.
// Usage (from ui/, with SHEET_JS_DIR and ORVANE_WASM_DIR set as run-save.sh sets them):
//   node ../bench/sheet/save-chromium.mjs WORK_DIR
import { statSync } from "node:fs";
import { createRequire } from "node:module";
import { join, resolve } from "node:path";

import { serveEnginePage } from "../engine-page-server.mjs";

const require = createRequire(resolve(process.cwd(), "package.json"));
const { chromium } = require("playwright-core");
const work = process.argv[2];

const { server, origin } = await serveEnginePage({
  jsDir: process.env.SHEET_JS_DIR,
  html: "<!doctype html><title>bench</title>",
  route: (path) => {
    if (path === "/xlsx.js") return require.resolve("xlsx/dist/xlsx.full.min.js");
    if (path.startsWith("/data/")) return join(work, path.slice(6));
  },
});

async function step(run, file) {
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--no-sandbox", "--js-flags=--max-old-space-size=8192"],
  });
  try {
    const page = await browser.newPage();
    await page.goto(origin + "/");
    return await page.evaluate(run, { origin, file });
  } finally {
    await browser.close();
  }
}

// Both run inside the page. The engine is loaded before the clock starts, as the page
// has it loaded by the time a user saves.
const ours = async ({ origin, file }) => {
  const { loadEngine } = await import(origin + "/js/bridge.js");
  const { saveWorkbookEdits } = await import(origin + "/js/sheet.js");
  await loadEngine();
  const input = new Uint8Array(await (await fetch(origin + "/data/" + file)).arrayBuffer());
  const start = performance.now();
  const out = saveWorkbookEdits(input, [{ sheet: "Bench", ref: "C7", value: "42" }]);
  return { ms: Math.round(performance.now() - start), size: out.byteLength };
};

const sheetjs = async ({ origin, file }) => {
  await new Promise((done, fail) => {
    const s = Object.assign(document.createElement("script"), { src: origin + "/xlsx.js", onload: done, onerror: fail });
    document.head.append(s);
  });
  const XLSX = window.XLSX;
  const input = new Uint8Array(await (await fetch(origin + "/data/" + file)).arrayBuffer());
  const start = performance.now();
  const wb = XLSX.read(input, { type: "array", cellFormula: true, cellStyles: true });
  wb.Sheets.Bench["C7"] = { t: "n", v: 42 };
  const out = XLSX.write(wb, { type: "array", bookType: "xlsx", bookSST: true, compression: true });
  return { ms: Math.round(performance.now() - start), size: out.byteLength };
};

console.log("| save after a one-cell edit (Chromium) | ours WebAssembly | SheetJS read + write | SheetJS time ÷ ours |");
console.log("|---|---|---|---|");
for (const file of ["bench.xlsx", "bench.xls"]) {
  const original = statSync(join(work, file)).size;
  const a = await step(ours, file);
  const b = await step(sheetjs, file);
  const size = (m) => `${(m.size / 2 ** 20).toFixed(2)} MB (${((m.size / original - 1) * 100).toFixed(2)} %)`;
  console.log(
    `| ${file} (${(original / 2 ** 20).toFixed(2)} MB) | ${a.ms} ms, ${size(a)} | ${b.ms} ms, ${size(b)} | ${(b.ms / a.ms).toFixed(1)}× |`,
  );
}
server.close();
