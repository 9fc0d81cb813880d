// pptx-preview (npm) drawing a deck in Debian's Chromium, each measurement in a fresh
// browser: "first" is `preview()` in its one-slide mode (load and first slide drawn), "all"
// in its list mode (every slide drawn). Times run from the bytes in memory to the end of
// `preview()` plus one animation frame, so the drawing is laid out.
// Usage (from ui/): node ../bench/slides/peer-chromium.mjs DECK.pptx
import { createServer } from "node:http";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { resolve } from "node:path";

const require = createRequire(resolve(process.cwd(), "package.json"));
const { chromium } = require("playwright-core");
const deck = process.argv[2];
const previewJs = require.resolve("pptx-preview/dist/pptx-preview.umd.js");

const server = createServer((req, res) => {
  if (req.url === "/") {
    res.writeHead(200, { "content-type": "text/html" });
    res.end('<!doctype html><meta charset="utf-8"><div id="host" style="width:960px"></div>');
  } else if (req.url === "/pptx-preview.js") {
    res.writeHead(200, { "content-type": "text/javascript" }).end(readFileSync(previewJs));
  } else if (req.url === "/deck.pptx") {
    res.writeHead(200, { "content-type": "application/octet-stream" }).end(readFileSync(deck));
  } else {
    res.writeHead(404).end();
  }
});
await new Promise((done) => server.listen(0, "127.0.0.1", done));
const origin = `http://127.0.0.1:${server.address().port}`;

async function measure(mode) {
  const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--no-sandbox"] });
  try {
    const page = await browser.newPage();
    await page.goto(origin + "/");
    await page.addScriptTag({ url: origin + "/pptx-preview.js" });
    return await page.evaluate(async ({ origin, mode }) => {
      const bytes = await (await fetch(origin + "/deck.pptx")).arrayBuffer();
      const start = performance.now();
      const previewer = window.pptxPreview.init(document.getElementById("host"), { width: 960, height: 540, mode });
      await previewer.preview(bytes);
      await new Promise((done) => requestAnimationFrame(() => done()));
      const ms = performance.now() - start;
      return { mode, ms: Math.round(ms), slides: previewer.slideCount, nodes: document.getElementsByTagName("*").length };
    }, { origin, mode });
  } finally {
    await browser.close();
  }
}

for (const mode of ["slide", "list"]) console.log(JSON.stringify(await measure(mode)));
server.close();
