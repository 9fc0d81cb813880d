// Opening real mid-sized workbooks (100 KB – 2 MB, saved by LibreOffice: several sheets,
// rich text, formulas, a long table of distinct texts) in the real page (page-open.mjs):
// the time from the file input's change event to the first data field of row 1 on screen,
// and the page's longest main-thread task meanwhile, against SheetJS reading the same file
// and building a table of the same first rows and columns that our grid drew, in the same
// Chromium. A fresh browser each run; ours and the peer alternate; medians.
// Usage: node bench/sheet/open-real.mjs BUILD_DIR [RUNS]   (needs orvane-asset-server built
// in BUILD_DIR, ui/node_modules and LibreOffice)
//   WORKBOOKS=DIR   use the workbooks make-real-workbooks.mjs already wrote there
//   ONLY=ours|peer  measure one side only;  PROFILE=1 / TRACE=1  where the main thread's time went
import { execFileSync } from "node:child_process";
import { mkdtempSync, readdirSync, rmSync, statSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { basename, join, resolve } from "node:path";
import { median, startPageServer } from "../page-bench.mjs";
import { openOnce } from "./page-open.mjs";

const require = createRequire(new URL("../../ui/package.json", import.meta.url));
const XLSX = require("xlsx");
const build = resolve(process.argv[2] ?? new URL("../../build", import.meta.url).pathname);
const runs = Number(process.argv[3] ?? 5);
const benchDir = new URL(".", import.meta.url).pathname;

let work;
let dir = process.env.WORKBOOKS;
if (!dir) {
  dir = work = mkdtempSync(join(tmpdir(), "open-real-"));
  execFileSync("node", [join(benchDir, "make-real-workbooks.mjs"), dir], { stdio: "ignore" });
}
const books = readdirSync(dir)
  .filter((f) => /\.xlsx?$/.test(f))
  .sort()
  .map((f) => {
    const file = join(dir, f);
    // The first sheet's top-left value and row count, as the grid will show them.
    const wb = XLSX.readFile(file, { sheetRows: 0 });
    const ws = wb.Sheets[wb.SheetNames[0]];
    const range = XLSX.utils.decode_range(ws["!ref"]);
    const firstValue = String(ws[XLSX.utils.encode_cell(range.s)].v);
    return { file, firstValue, kB: statSync(file).size / 1024 };
  });

const server = await startPageServer(build);
try {
  console.log(
    `| workbook (${runs} runs each, fresh browser) | size | fields drawn | ours: first row | ours: longest task | ours: main-thread CPU (longest task) | SheetJS: first row | SheetJS: longest task | SheetJS: main-thread CPU (longest task) | SheetJS ÷ ours (first row) |`,
  );
  console.log("|---|---|---|---|---|---|---|---|---|---|");
  for (const book of books) {
    const results = { ours: [], peer: [] };
    // Until ours has drawn, the peer builds the first 50 rows whole.
    let drawn = { rowCount: 50, columnCount: Infinity };
    for (let i = 0; i < runs; i++) {
      for (const kind of process.env.ONLY ? [process.env.ONLY] : ["ours", "peer"]) {
        const r = await openOnce(server.origin, kind, book.file, book.firstValue, drawn);
        if (kind === "ours") drawn = r.drawn;
        results[kind].push(r);
        console.error(
          `${basename(book.file)} run ${i + 1} ${kind}: ${Math.round(r.ms)} ms, longest task ${Math.round(r.longestTaskMs)} ms, CPU ${Math.round(r.cpuMs)} ms (longest task ${Math.round(r.longestTaskCpuMs)} ms), ${drawn.rowCount} × ${drawn.columnCount} fields`,
        );
      }
    }
    const ms = (v) => `${Math.round(v)} ms`;
    const med = (list, key) => median(list.map((r) => r[key]));
    const cells = (list) =>
      list.length
        ? [
            `${ms(med(list, "ms"))} (${list.map((r) => Math.round(r.ms)).join(" / ")})`,
            ms(med(list, "longestTaskMs")),
            `${ms(med(list, "cpuMs"))} (${ms(med(list, "longestTaskCpuMs"))})`,
          ]
        : ["–", "–", "–"];
    const ratio =
      results.ours.length && results.peer.length
        ? `${(med(results.peer, "ms") / med(results.ours, "ms")).toFixed(1)}×`
        : "–";
    const size = `${Math.round(book.kB)} KB`;
    const fields = `${drawn.rowCount} × ${drawn.columnCount}`;
    console.log(
      `| ${basename(book.file)} | ${size} | ${fields} | ${cells(results.ours).join(" | ")} | ${cells(results.peer).join(" | ")} | ${ratio} |`,
    );
  }
} finally {
  server.stop();
  if (work) rmSync(work, { recursive: true, force: true });
}
