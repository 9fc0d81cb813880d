// Opening a 100 000-row sheet in the real page, in Debian's Chromium, the way a user does:
// "打开文件" and the file chooser, with the page served from the asset table by
// orvane-asset-server. Measures the time from the file being handed to the page (the file
// input's change event) to the first data field of row 1 showing its value on screen, and
// the memory after opening.
// The peer, in the same page of the same browser: SheetJS reads the same file from its own
// file input (XLSX.read of the whole workbook, default options) and builds a table of the
// first 50 rows with a text field per cell, as the grid shows them.
// Each run gets a fresh browser, and the file is handed over once the page has loaded the
// engine; ours and the peer alternate. Times are medians.
// Usage: node bench/sheet/open-large.mjs BUILD_DIR [RUNS]   (needs orvane-asset-server
// built in BUILD_DIR, and ui/node_modules)
//   LARGE_XLSX=FILE FIRST_VALUE=TEXT  use an already generated workbook and its first value
//   ONLY=ours|peer                    measure one side only
//   PROFILE=1                         print where the main thread's time went while opening
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

const require = createRequire(new URL("../../ui/package.json", import.meta.url));
const { chromium } = require("playwright-core");
const build = resolve(process.argv[2] ?? new URL("../../build", import.meta.url).pathname);
const runs = Number(process.argv[3] ?? 5);
const benchDir = new URL(".", import.meta.url).pathname;

let work;
let file = process.env.LARGE_XLSX;
let firstValue = process.env.FIRST_VALUE;
if (!file) {
  work = mkdtempSync(join(tmpdir(), "open-large-"));
  file = join(work, "large.xlsx");
  firstValue = execFileSync("node", [join(benchDir, "generate-large.mjs"), file]).toString().trim();
}

const server = spawn(join(build, "host/orvane-asset-server"), ["0"], {
  stdio: ["ignore", "pipe", "inherit"],
});
const port = await new Promise((done, fail) => {
  server.stdout.on("data", (chunk) => {
    const m = /127\.0\.0\.1:(\d+)/.exec(chunk.toString());
    if (m) done(Number(m[1]));
  });
  server.on("exit", () => fail(new Error("asset server exited")));
});
const origin = `http://127.0.0.1:${port}`;

/** Proportional set size of the Chromium processes started by this script, in MB. */
function chromiumPssMB() {
  const children = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch {
      // The process ended meanwhile.
    }
  }
  let kB = 0;
  const pending = [...(children.get(process.pid) ?? [])];
  while (pending.length) {
    const pid = pending.pop();
    pending.push(...(children.get(pid) ?? []));
    try {
      if (!readFileSync(`/proc/${pid}/comm`, "utf8").startsWith("chrom")) continue;
      const m = /^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"));
      if (m) kB += Number(m[1]);
    } catch {
      // Ended, or not readable.
    }
  }
  return kB / 1024;
}

// Runs in the page before the file is handed over: resolves with the milliseconds from the
// change event to the first animation frame after row 1's first field was laid out on screen
// with its value (that frame follows the paint that showed it).
function watchFirstRow({ selector, expected }) {
  window.__opened = new Promise((done) => {
    let handedAt = 0;
    const shown = () => {
      const field = document.querySelector(selector);
      if (!field || field.value !== expected) return false;
      const box = field.getBoundingClientRect();
      return box.width > 0 && box.height > 0 && box.top < innerHeight && box.bottom > 0;
    };
    const poll = () => {
      if (shown()) requestAnimationFrame(() => done(performance.now() - handedAt));
      else requestAnimationFrame(poll);
    };
    addEventListener(
      "change",
      () => {
        handedAt = performance.now();
        requestAnimationFrame(poll);
      },
      { capture: true, once: true },
    );
  });
}

// The peer's page part: its own file input, SheetJS reading the file whole, and a table of
// the first 50 rows over the page.
function installPeer() {
  const input = Object.assign(document.createElement("input"), { type: "file", id: "peer-input" });
  input.addEventListener("change", async () => {
    const bytes = new Uint8Array(await input.files[0].arrayBuffer());
    // Kept, as a viewer keeps it to show the other rows.
    const book = (window.__peerBook = XLSX.read(bytes, { type: "array" }));
    const rows = XLSX.utils.sheet_to_json(book.Sheets[book.SheetNames[0]], {
      header: 1,
      defval: "",
      raw: true,
    });
    const table = document.createElement("table");
    table.id = "peer-table";
    table.style.cssText = "position:fixed;inset:0;background:#fff;z-index:1000;font-size:13px";
    const body = table.createTBody();
    rows.slice(0, 50).forEach((row, r) => {
      const tr = body.insertRow();
      tr.dataset.row = String(r);
      tr.insertCell().textContent = String(r + 1);
      for (const value of row) {
        const field = Object.assign(document.createElement("input"), { value: String(value) });
        tr.insertCell().append(field);
      }
    });
    document.body.append(table);
  });
  document.body.append(input);
}

/** Main-thread time of a CPU profile by kind of code, and its busiest functions. */
function printProfile(profile) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n.callFrame]));
  const kinds = new Map();
  const functions = new Map();
  const add = (map, key, ms) => map.set(key, (map.get(key) ?? 0) + ms);
  profile.samples.forEach((id, i) => {
    const frame = byId.get(id);
    const ms = (profile.timeDeltas[i + 1] ?? 0) / 1000;
    const url = frame.url.split("/").pop();
    const kind = url.endsWith(".wasm")
      ? "engine (WebAssembly)"
      : url.endsWith(".js")
        ? `page script ${url}`
        : frame.functionName || "(other)";
    add(kinds, kind, ms);
    add(functions, `${frame.functionName || "(anonymous)"} ${url}:${frame.lineNumber}`, ms);
  });
  const list = (map, n) =>
    [...map]
      .sort((a, b) => b[1] - a[1])
      .slice(0, n)
      .map(([k, v]) => `${v.toFixed(0).padStart(7)} ms  ${k}`);
  const lines = ["main thread by kind:", ...list(kinds, 12)];
  console.error([...lines, "busiest functions:", ...list(functions, 25)].join("\n"));
}

async function openOnce(kind) {
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: [
      "--no-sandbox",
      "--enable-precise-memory-info",
      "--disable-gpu",
      "--no-first-run",
      "--disable-background-networking",
    ],
  });
  try {
    // The page's policy refuses inline scripts; the peer's script is let in that way.
    const page = await browser.newPage({
      viewport: { width: 1280, height: 800 },
      bypassCSP: kind === "peer",
    });
    await page.goto(origin + "/index.html");
    await page.getByRole("button", { name: "打开文件" }).first().waitFor();
    await page.locator("html[data-engine]").waitFor({ state: "attached" });
    if (kind === "peer") {
      await page.addScriptTag({ path: require.resolve("xlsx/dist/xlsx.full.min.js") });
      await page.evaluate(installPeer);
    }
    const selector =
      kind === "peer" ? '#peer-table tr[data-row="0"] input' : 'tr[data-row="0"] input';
    await page.evaluate(watchFirstRow, { selector, expected: firstValue });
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
    if (process.env.PROFILE) printProfile((await cdp.send("Profiler.stop")).profile);

    await cdp.send("HeapProfiler.collectGarbage");
    const { usedSize } = await cdp.send("Runtime.getHeapUsage");
    const pss = chromiumPssMB();
    return { ms, heapMB: usedSize / 2 ** 20, pssMB: pss, pssGrowthMB: pss - pssBefore };
  } finally {
    await browser.close();
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

/** The results as a Markdown table, medians of the runs, and the ratio of the times. */
function printSummary(results) {
  const summary = (list) => ({
    ms: median(list.map((r) => r.ms)),
    heapMB: median(list.map((r) => r.heapMB)),
    pssMB: median(list.map((r) => r.pssMB)),
    pssGrowthMB: median(list.map((r) => r.pssGrowthMB)),
    all: list.map((r) => Math.round(r.ms)).join(" / "),
  });
  const ours = summary(results.ours);
  const peer = summary(results.peer);
  const mb = (v) => `${Math.round(v)} MB`;
  console.log(`| 100 000 × 20 .xlsx (${runs} runs, fresh browser each) | ours: grid | SheetJS: read + table of 50 rows |`);
  console.log("|---|---|---|");
  console.log(`| first rows on screen, median | ${Math.round(ours.ms)} ms | ${Math.round(peer.ms)} ms |`);
  console.log(`| each run | ${ours.all} ms | ${peer.all} ms |`);
  console.log(`| JavaScript heap after opening (after GC) | ${mb(ours.heapMB)} | ${mb(peer.heapMB)} |`);
  console.log(`| Chromium processes, PSS after opening | ${mb(ours.pssMB)} | ${mb(peer.pssMB)} |`);
  console.log(`| growth of that PSS while opening | ${mb(ours.pssGrowthMB)} | ${mb(peer.pssGrowthMB)} |`);
  console.log(`\nSheetJS time ÷ ours: ${(peer.ms / ours.ms).toFixed(1)}×`);
}

try {
  const results = { ours: [], peer: [] };
  for (let i = 0; i < runs; i++) {
    for (const kind of process.env.ONLY ? [process.env.ONLY] : ["ours", "peer"]) {
      const r = await openOnce(kind);
      results[kind].push(r);
      const { ms, heapMB } = r;
      console.error(`run ${i + 1} ${kind}: ${Math.round(ms)} ms, heap ${Math.round(heapMB)} MB`);
    }
  }
  if (!process.env.ONLY) printSummary(results);
} finally {
  server.kill();
  if (work) rmSync(work, { recursive: true, force: true });
}
