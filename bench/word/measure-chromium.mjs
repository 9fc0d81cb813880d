// The converter in WebAssembly and mammoth side by side in Debian's Chromium, each in a
// fresh browser: the page's wrapper `convertDocxToHtml` against mammoth's browser build
// `convertToHtml`. Memory is the JavaScript heap plus the engine's WebAssembly memory
// after the conversion (WebAssembly memory never shrinks, so that is its peak).
// Usage (from ui/, with WORD_JS_DIR and ORVANE_WASM_DIR set as run.sh sets them):
//   node ../bench/word/measure-chromium.mjs FILE.docx [RUNS]
import { createServer } from "node:http";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { extname, join, resolve } from "node:path";

const require = createRequire(resolve(process.cwd(), "package.json"));
const { chromium } = require("playwright-core");
const [file, runsArg] = process.argv.slice(2);
const runs = Number(runsArg ?? 3);
const types = { ".mjs": "text/javascript", ".js": "text/javascript", ".wasm": "application/wasm" };

const server = createServer((req, res) => {
  const path = decodeURIComponent(new URL(req.url, "http://x").pathname);
  let target;
  if (path.startsWith("/engine/")) target = join(process.env.ORVANE_WASM_DIR, path.slice(8));
  else if (path.startsWith("/js/")) target = join(process.env.WORD_JS_DIR, path.slice(4));
  else if (path === "/mammoth.js") target = require.resolve("mammoth/mammoth.browser.min.js");
  else if (path === "/data.docx") target = file;
  else if (path === "/") {
    res.writeHead(200, { "content-type": "text/html" }).end("<!doctype html><title>bench</title>");
    return;
  }
  try {
    let body = readFileSync(target);
    if (path === "/js/bridge.js") {
      body = body.toString().replace(/from "[^"]*orvane-engine\.mjs"/, 'from "/engine/orvane-engine.mjs"');
    }
    res.writeHead(200, { "content-type": types[extname(target)] ?? "application/octet-stream" });
    res.end(body);
  } catch {
    res.writeHead(404).end();
  }
});
await new Promise((done) => server.listen(0, "127.0.0.1", done));
const origin = `http://127.0.0.1:${server.address().port}`;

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
