// The converter in WebAssembly and mammoth side by side in Debian's Chromium, each in a
// fresh browser: the page's wrapper `convertDocxToHtml` against mammoth's browser build
// `convertToHtml`. Memory is the JavaScript heap plus the engine's WebAssembly memory
// after the conversion (WebAssembly memory never shrinks, so that is its peak).
// Usage (from ui/, with WORD_JS_DIR and ORVANE_WASM_DIR set as run.sh sets them):
//   node ../bench/word/measure-chromium.mjs FILE.docx [RUNS]
import { createRequire } from "node:module";
import { resolve } from "node:path";

import { serveEnginePage } from "../engine-page-server.mjs";

const require = createRequire(resolve(process.cwd(), "package.json"));
const { chromium } = require("playwright-core");
const [file, runsArg] = process.argv.slice(2);
const runs = Number(runsArg ?? 3);

const { server, origin } = await serveEnginePage({
  jsDir: process.env.WORD_JS_DIR,
  html: "<!doctype html><title>bench</title>",
  route: (path) => {
    if (path === "/mammoth.js") return require.resolve("mammoth/mammoth.browser.min.js");
    if (path === "/data.docx") return file;
  },
});

async function measure(run) {
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--no-sandbox", "--enable-precise-memory-info", "--js-flags=--max-old-space-size=8192"],
  });
  try {
    const page = await browser.newPage();
    await page.goto(origin + "/");
    return await page.evaluate(run, origin);
  } finally {
    await browser.close();
  }
}

// Both run inside the page.
const ours = async (origin) => {
  // The converter itself, on the page's thread: without Worker the page converts in place
  // (in the application a worker runs the same code off the page's thread).
  window.Worker = undefined;
  const { loadEngine } = await import(origin + "/js/bridge.js");
  const { convertDocxToHtml } = await import(origin + "/js/word.js");
  const engine = await loadEngine();
  const input = new Uint8Array(await (await fetch(origin + "/data.docx")).arrayBuffer());
  const start = performance.now();
  const { html } = await convertDocxToHtml(input);
  const ms = performance.now() - start;
  if (!html.length) throw new Error("nothing");
  return { ms: Math.round(ms), heapMB: Math.round((performance.memory.usedJSHeapSize + engine.HEAPU8.length) / 2 ** 20) };
};

const mammoth = async (origin) => {
  await new Promise((done, fail) => {
    const s = Object.assign(document.createElement("script"), { src: origin + "/mammoth.js", onload: done, onerror: fail });
    document.head.append(s);
  });
  const input = await (await fetch(origin + "/data.docx")).arrayBuffer();
  const start = performance.now();
  const { value } = await window.mammoth.convertToHtml({ arrayBuffer: input });
  const ms = performance.now() - start;
  if (!value.length) throw new Error("nothing");
  return { ms: Math.round(ms), heapMB: Math.round(performance.memory.usedJSHeapSize / 2 ** 20) };
};

const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const results = { ours: [], mammoth: [] };
for (let i = 0; i < runs; i++) {
  results.ours.push(await measure(ours));
  results.mammoth.push(await measure(mammoth));
}
const summary = (list) => ({ ms: median(list.map((m) => m.ms)), heapMB: median(list.map((m) => m.heapMB)) });
const a = summary(results.ours);
const b = summary(results.mammoth);
console.log(`| Chromium | ${a.ms} ms, ${a.heapMB} MB | ${b.ms} ms, ${b.heapMB} MB | ${(b.ms / a.ms).toFixed(1)}× |`);
server.close();
