// Opening a 100 000-row sheet in the real page (page-open.mjs): the time to the first data
// field of row 1 showing its value on screen, and the memory after opening, against
// SheetJS reading the same file and building a table of the first 50 rows.
// Each run gets a fresh browser, and the file is handed over once the page has loaded the
// engine; ours and the peer alternate. Times are medians.
// Usage: node bench/sheet/open-large.mjs BUILD_DIR [RUNS]   (needs orvane-asset-server
// built in BUILD_DIR, and ui/node_modules)
//   LARGE_XLSX=FILE FIRST_VALUE=TEXT  use an already generated workbook and its first value
//   ONLY=ours|peer                    measure one side only
//   PROFILE=1                         print where the main thread's time went while opening
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { median, openOnce, startPageServer } from "./page-open.mjs";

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

const server = await startPageServer(build);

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
      const r = await openOnce(server.origin, kind, file, firstValue);
      results[kind].push(r);
      const { ms, heapMB } = r;
      console.error(`run ${i + 1} ${kind}: ${Math.round(ms)} ms, heap ${Math.round(heapMB)} MB`);
    }
  }
  if (!process.env.ONLY) printSummary(results);
} finally {
  server.stop();
  if (work) rmSync(work, { recursive: true, force: true });
}
