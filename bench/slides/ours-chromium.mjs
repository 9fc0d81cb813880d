// The engine as WebAssembly in Debian's Chromium, through the page's own wrapper
// (ui/src/engine/slides.ts) with the canvas measurer installed, as the view uses it. Each
// measurement in a fresh browser; the engine module is instantiated before the clock
// starts (the page loads it once for every view). "extracted": `openPresentation`, which
// reads every slide's editable texts and background colour and hands them to the page (a
// slide is assembled — text fitted, pictures as data URIs — when it is first drawn);
// "first": that, and the first drawing put into the page as the view puts it
// (`drawingElement`: each picture handed over once per deck as a blob URL); "all": the
// same, then every other drawing too, so every slide assembled and drawn. Each ends after
// one animation frame. Also counts the canvas measurements the engine asked for.
// "save": with the deck open, every editable text on every slide replaced and the package
// regenerated through `replaceSlideTexts`, as the view's save does.
// Usage (from ui/, with SLIDES_JS_DIR and ORVANE_WASM_DIR set as run.sh sets them):
//   node ../bench/slides/ours-chromium.mjs DECK.pptx
import { createRequire } from "node:module";
import { resolve } from "node:path";

import { serveEnginePage } from "../engine-page-server.mjs";

const require = createRequire(resolve(process.cwd(), "package.json"));
const { chromium } = require("playwright-core");
const deck = process.argv[2];

const { server, origin } = await serveEnginePage({
  jsDir: process.env.SLIDES_JS_DIR,
  html: '<!doctype html><meta charset="utf-8"><div id="host" style="width:960px"></div>',
  route: (path) => (path === "/deck.pptx" ? deck : undefined),
});

async function measureSave() {
  const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--no-sandbox"] });
  try {
    const page = await browser.newPage();
    await page.goto(origin + "/");
    return await page.evaluate(async ({ origin }) => {
      const { loadEngine } = await import(origin + "/js/bridge.js");
      const { openPresentation, replaceSlideTexts } = await import(origin + "/js/slides.js");
      await loadEngine();
      const bytes = new Uint8Array(await (await fetch(origin + "/deck.pptx")).arrayBuffer());
      const deck = await openPresentation(bytes);
      const runs = deck.runs.map((slide) => slide.map((run) => run + "（改）"));
      deck.close();
      const start = performance.now();
      const saved = await replaceSlideTexts(bytes, runs);
      const ms = performance.now() - start;
      return { save: true, ms: Math.round(ms), bytes: saved.length };
    }, { origin });
  } finally {
    await browser.close();
  }
}

async function measure(mode) {
  const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--no-sandbox"] });
  try {
    const page = await browser.newPage();
    await page.goto(origin + "/");
    return await page.evaluate(async ({ origin, mode }) => {
      let measured = 0;
      for (const proto of [globalThis.CanvasRenderingContext2D, globalThis.OffscreenCanvasRenderingContext2D]) {
        if (!proto) continue;
        const original = proto.prototype.measureText;
        proto.prototype.measureText = function (text) {
          measured++;
          return original.call(this, text);
        };
      }
      const { loadEngine } = await import(origin + "/js/bridge.js");
      const { openPresentation } = await import(origin + "/js/slides.js");
      await loadEngine();
      const bytes = new Uint8Array(await (await fetch(origin + "/deck.pptx")).arrayBuffer());
      const host = document.getElementById("host");
      const frame = () => new Promise((done) => requestAnimationFrame(() => done()));
      const start = performance.now();
      const deck = await openPresentation(bytes);
      const slides = deck.runs.length;
      if (mode !== "extracted") host.append(deck.drawingElement(0));
      if (mode === "all") for (let i = 1; i < slides; i++) host.append(deck.drawingElement(i));
      await frame();
      const ms = performance.now() - start;
      const images = host.getElementsByTagName("image").length;
      const markupBytes = host.innerHTML.length;
      deck.close();
      return { mode, ms: Math.round(ms), slides, measured, svgs: host.getElementsByTagName("svg").length, images, markupBytes };
    }, { origin, mode });
  } finally {
    await browser.close();
  }
}

for (const mode of ["extracted", "first", "all"]) console.log(JSON.stringify(await measure(mode)));
console.log(JSON.stringify(await measureSave()));
server.close();
