// PDF view benchmark: time to the first page on screen, time to every page drawn, and
// peak memory of the whole browser (sum of PSS over its processes) while a long
// document opens, for the application page and for the renderer's stock viewer, in the
// same Chromium.
//
//   node bench/pdf/run.mjs [pages...]        (default: 300 1000)
//
// Needs a built tree: ORVANE_ASSET_SERVER (default build/host/orvane-asset-server).
import { spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { dirname, extname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

import { chromiumPssMB } from "../page-bench.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, "../..");
const require = createRequire(join(root, "ui/package.json"));
const { chromium } = require("playwright-core");
const { PDFDocument, StandardFonts } = require("pdf-lib");

const counts = process.argv.slice(2).map(Number);
const pageCounts = counts.length ? counts : [300, 1000];
const assetServer = process.env.ORVANE_ASSET_SERVER ?? join(root, "build/host/orvane-asset-server");
const APP_PORT = 4891;
const STOCK_PORT = 4892;
const LOAD_LIMIT_MS = 240_000;

async function document(pages) {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  for (let n = 1; n <= pages; n++) {
    const page = doc.addPage([595, 842]);
    for (let line = 0; line < 40; line++) {
      page.drawText(`Page ${n}, line ${line + 1}: lorem ipsum dolor sit amet, consectetur`, {
        x: 50,
        y: 790 - line * 18,
        size: 12,
        font,
      });
    }
  }
  return Buffer.from(await doc.save());
}

// Serves the stock viewer page and the renderer's files.
function stockServer() {
  const types = { ".html": "text/html", ".mjs": "text/javascript", ".css": "text/css", ".wasm": "application/wasm" };
  const pdfjs = join(root, "ui/node_modules/pdfjs-dist");
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, "http://x").pathname);
    const file = path.startsWith("/pdfjs/")
      ? join(pdfjs, path.slice(7))
      : path.startsWith("/bench/")
        ? join(here, path.slice(7))
        : null;
    try {
      const body = readFileSync(file);
      res.writeHead(200, { "content-type": types[extname(file)] ?? "application/octet-stream" });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  return new Promise((ok) => server.listen(STOCK_PORT, "127.0.0.1", () => ok(server)));
}

async function measure(label, open, done) {
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? "/usr/bin/chromium",
    args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking"],
  });
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  let peak = 0;
  const sampler = setInterval(() => {
    peak = Math.max(peak, chromiumPssMB());
  }, 250);
  try {
    await open(page);
    const times = await done(page);
    peak = Math.max(peak, chromiumPssMB());
    return { label, ...times, peakMiB: Math.round(peak) };
  } finally {
    clearInterval(sampler);
    await browser.close();
  }
}

async function appRun(bytes, pages) {
  return measure(
    `application, ${pages} pages`,
    async (page) => {
      await page.goto(`http://127.0.0.1:${APP_PORT}/`);
      await page.evaluate(() => {
        const t = (window.benchTimes = { start: 0, firstPage: 0, allDrawn: 0 });
        document.addEventListener("change", () => (t.start ||= performance.now()), true);
        new MutationObserver(() => {
          if (!t.firstPage && document.querySelector(".ov-pdf-stack canvas")) t.firstPage = performance.now();
          if (t.firstPage && !t.allDrawn && !document.querySelector(".ov-pdf-notice")) t.allDrawn = performance.now();
        }).observe(document.body, { subtree: true, childList: true });
      });
      const chooser = page.waitForEvent("filechooser");
      await page.getByRole("button", { name: "打开文件" }).first().click();
      await (await chooser).setFiles({ name: "long.pdf", mimeType: "application/pdf", buffer: bytes });
    },
    async (page) => {
      await page.waitForFunction(() => window.benchTimes.allDrawn > 0, null, { timeout: LOAD_LIMIT_MS, polling: 500 });
      const t = await page.evaluate(() => window.benchTimes);
      return { firstPageMs: Math.round(t.firstPage - t.start), allDrawnMs: Math.round(t.allDrawn - t.start) };
    },
  );
}

async function stockRun(bytes, pages) {
  return measure(
    `stock viewer, ${pages} pages`,
    async (page) => {
      await page.goto(`http://127.0.0.1:${STOCK_PORT}/bench/stock-viewer.html`);
      await page.waitForFunction(() => window.benchReady === true);
      await page.evaluate((b64) => {
        const bin = atob(b64);
        const bytes = new Uint8Array(bin.length);
        for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
        return window.openDocument(bytes);
      }, bytes.toString("base64"));
    },
    async (page) => {
      await page.waitForFunction(() => window.benchTimes.firstPage > 0 && window.benchTimes.pagesLoaded > 0, null, {
        timeout: LOAD_LIMIT_MS,
      });
      const t = await page.evaluate(() => window.benchTimes);
      return {
        firstPageMs: Math.round(t.firstPage - t.start),
        pagesLoadedMs: Math.round(t.pagesLoaded - t.start),
      };
    },
  );
}

const app = spawn(assetServer, [String(APP_PORT)], { stdio: "ignore" });
const stock = await stockServer();
try {
  await new Promise((ok) => setTimeout(ok, 500));
  for (const pages of pageCounts) {
    const bytes = await document(pages);
    console.log(JSON.stringify(await stockRun(bytes, pages)));
    console.log(JSON.stringify(await appRun(bytes, pages)));
  }
} finally {
  app.kill();
  stock.close();
}
