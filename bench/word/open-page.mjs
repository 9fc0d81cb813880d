// Opening a large .docx in the real page, in Debian's Chromium, the way a user does:
// "打开文件" and the file chooser, with the page served from the asset table by
// orvane-asset-server. Measures the time from the file being handed to the page (the file
// input's change event) to the first animation frame after the document's first heading
// is laid out on the editable page (that frame follows the paint that showed it), the time
// until the whole document is on the page (ours adds a long document in parts and enables
// saving after the last one), the longest task the page ran meanwhile, and the memory after
// opening.
// The peer, in the same page of the same browser: mammoth's browser build converts the same
// file from its own file input (convertToHtml, default options) and the HTML becomes the
// content of an editable element over the page.
// Each run gets a fresh browser, and the file is handed over once the page has loaded the
// engine; ours and the peer alternate. Times are medians.
// Usage: node bench/word/open-page.mjs BUILD_DIR [RUNS] [SECTIONS]   (needs
// orvane-asset-server built in BUILD_DIR, soffice, and ui/node_modules)
//   LARGE_DOCX=FILE   use an already written document (its first heading is read from it)
//   ONLY=ours|peer    measure one side only
//   PROFILE=1         print where the main thread's time went while opening
// The long-tables document of the page's smoothness goal: node generate-long-tables.mjs DIR,
// LibreOffice to .docx, then LARGE_DOCX=DIR/long-tables.docx.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, existsSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

import {
  chromiumPssMB,
  openAppPage,
  printOpeningSummary,
  printProfile,
  startPageServer,
} from "../page-bench.mjs";

const require = createRequire(new URL("../../ui/package.json", import.meta.url));
const { chromium } = require("playwright-core");
const build = resolve(process.argv[2] ?? new URL("../../build", import.meta.url).pathname);
const runs = Number(process.argv[3] ?? 5);
const sections = process.argv[4] ?? "200";
const benchDir = new URL(".", import.meta.url).pathname;

let work;
let file = process.env.LARGE_DOCX;
if (!file) {
  work = mkdtempSync(join(tmpdir(), "open-docx-"));
  execFileSync("node", [join(benchDir, "generate-large.mjs"), work, sections]);
  execFileSync("soffice", [
    `-env:UserInstallation=file://${work}/profile`, "--headless", "--norestore",
    "--convert-to", "docx:MS Word 2007 XML", "--outdir", work, join(work, "bench.fodt"),
  ], { stdio: "ignore" });
  file = join(work, "bench.docx");
  if (!existsSync(file)) throw new Error("LibreOffice did not write bench.docx");
}
const mammothHtml = await require("mammoth").convertToHtml({ path: file });
const firstHeading = /<h1>(.*?)<\/h1>/.exec(mammothHtml.value)?.[1];
console.error(`${file}: ${readFileSync(file).length} bytes, first heading "${firstHeading}"`);

const server = await startPageServer(build);
const origin = server.origin;

// Runs in the page before the file is handed over: resolves with the milliseconds from the
// change event to the first animation frame after the first heading was laid out on screen,
// and (`__complete`) to the first animation frame after an element that matches
// `complete.selector` and holds `complete.text` is there and the page is laid out.
function watchFirstHeading({ selector, expected, complete }) {
  // Tasks over 50 ms, the longest of them from the file's hand-over on.
  window.__longest = 0;
  let watching = false;
  addEventListener("change", () => (watching = true), { capture: true, once: true });
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      if (watching) window.__longest = Math.max(window.__longest, entry.duration);
    }
  }).observe({ type: "longtask", buffered: false });
  window.__complete = new Promise((done) => {
    const poll = () => {
      const found = [...document.querySelectorAll(complete.selector)].some((el) =>
        el.textContent.includes(complete.text),
      );
      // As for the heading: laid out, then the next frame, which follows its paint.
      if (found && document.body.offsetHeight >= 0) {
        requestAnimationFrame(() => done(performance.now() - window.__handedAt));
      } else requestAnimationFrame(poll);
    };
    addEventListener("change", () => requestAnimationFrame(poll), { capture: true, once: true });
  });
  window.__opened = new Promise((done) => {
    let handedAt = 0;
    const shown = () => {
      const heading = document.querySelector(selector);
      if (!heading || heading.textContent !== expected) return false;
      const box = heading.getBoundingClientRect();
      return box.width > 0 && box.height > 0 && box.top < innerHeight && box.bottom > 0;
    };
    const poll = () => {
      if (shown()) requestAnimationFrame(() => done(performance.now() - handedAt));
      else requestAnimationFrame(poll);
    };
    addEventListener(
      "change",
      () => {
        handedAt = window.__handedAt = performance.now();
        requestAnimationFrame(poll);
      },
      { capture: true, once: true },
    );
  });
}

// The peer's page part: its own file input; mammoth converts the file and its HTML becomes
// an editable element over the page.
function installPeer() {
  const input = Object.assign(document.createElement("input"), { type: "file", id: "peer-input" });
  input.addEventListener("change", async () => {
    const arrayBuffer = await input.files[0].arrayBuffer();
    const { value } = await mammoth.convertToHtml({ arrayBuffer });
    const page = document.createElement("div");
    page.id = "peer-page";
    page.contentEditable = "true";
    page.style.cssText = "position:fixed;inset:0;overflow:auto;background:#fff;z-index:1000;padding:48px 56px";
    page.innerHTML = value;
    document.body.append(page);
  });
  document.body.append(input);
}

async function openOnce(kind) {
  const { browser, page } = await openAppPage(chromium, origin, { bypassCSP: kind === "peer" });
  try {
    if (kind === "peer") {
      await page.addScriptTag({ path: require.resolve("mammoth/mammoth.browser.min.js") });
      await page.evaluate(installPeer);
    }
    const selector = kind === "peer" ? "#peer-page h1" : ".ov-docx-editor h1";
    const complete =
      kind === "peer"
        ? { selector: "#peer-page", text: "" }
        : { selector: "button:not([disabled])", text: "保存 / 另存为 docx" };
    await page.evaluate(watchFirstHeading, { selector, expected: firstHeading, complete });
    const cdp = await page.context().newCDPSession(page);
    const pssBefore = chromiumPssMB();
    if (process.env.PROFILE) {
      await cdp.send("Profiler.enable");
      await cdp.send("Profiler.start");
    }

    if (kind === "peer") {
      await page.setInputFiles("#peer-input", file);
    } else {
      const chooser = page.waitForEvent("filechooser");
      await page.getByRole("button", { name: "打开文件" }).first().click();
      await (await chooser).setFiles(file);
    }
    const ms = await page.evaluate(() => window.__opened);
    const completeMs = await page.evaluate(() => window.__complete);
    const longestTaskMs = await page.evaluate(() => window.__longest);
    if (process.env.PROFILE) printProfile((await cdp.send("Profiler.stop")).profile);

    await cdp.send("HeapProfiler.collectGarbage");
    const { usedSize } = await cdp.send("Runtime.getHeapUsage");
    const pss = chromiumPssMB();
    return {
      ms,
      completeMs,
      longestTaskMs,
      heapMB: usedSize / 2 ** 20,
      pssMB: pss,
      pssGrowthMB: pss - pssBefore,
    };
  } finally {
    await browser.close();
  }
}

try {
  const results = { ours: [], peer: [] };
  for (let i = 0; i < runs; i++) {
    for (const kind of process.env.ONLY ? [process.env.ONLY] : ["ours", "peer"]) {
      const r = await openOnce(kind);
      results[kind].push(r);
      console.error(
        `run ${i + 1} ${kind}: ${Math.round(r.ms)} ms, all on the page ${Math.round(r.completeMs)} ms, ` +
          `longest task ${Math.round(r.longestTaskMs)} ms, heap ${Math.round(r.heapMB)} MB`,
      );
    }
  }
  if (!process.env.ONLY) {
    printOpeningSummary(results, {
      heading: `large .docx (${runs} runs, fresh browser each)`,
      ours: "ours: Word page",
      peer: "mammoth: convert + editable element",
      shown: "first heading on screen",
      complete: "whole document on the page",
      peerName: "mammoth",
    });
  }
} finally {
  server.stop();
  if (work) rmSync(work, { recursive: true, force: true });
}
