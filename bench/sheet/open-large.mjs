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
import { printOpeningSummary, startPageServer } from "../page-bench.mjs";
import { openOnce } from "./page-open.mjs";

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

try {
  const results = { ours: [], peer: [] };
  for (let i = 0; i < runs; i++) {
    for (const kind of process.env.ONLY ? [process.env.ONLY] : ["ours", "peer"]) {
      const r = await openOnce(server.origin, kind, file, firstValue);
      results[kind].push(r);
      const { ms, heapMB, cpuMs, longestTaskCpuMs } = r;
      console.error(
        `run ${i + 1} ${kind}: ${Math.round(ms)} ms, heap ${Math.round(heapMB)} MB, main-thread CPU ${Math.round(cpuMs)} ms (longest task ${Math.round(longestTaskCpuMs)} ms)`,
      );
    }
  }
  if (!process.env.ONLY) {
    printOpeningSummary(results, {
      heading: `100 000 × 20 .xlsx (${runs} runs, fresh browser each)`,
      ours: "ours: grid",
      peer: "SheetJS: read + table of 50 rows",
      shown: "first rows on screen",
      peerName: "SheetJS",
    });
  }
} finally {
  server.stop();
  if (work) rmSync(work, { recursive: true, force: true });
}
