// The same first-row measurement as open-real.mjs (page-open.mjs), for this build against
// another build of the application (e.g. main's), alternating in one run so that both meet
// the same machine load. Ours only: the grid of each build. Medians of the page's wall time,
// main-thread CPU and longest task's CPU (thread clock, from the trace).
// Usage: node bench/sheet/open-against.mjs BUILD_DIR OTHER_BUILD_DIR WORKBOOK_DIR [RUNS]
//   (WORKBOOK_DIR as make-real-workbooks.mjs writes it, or any folder of .xlsx/.xls)
import { readdirSync } from "node:fs";
import { createRequire } from "node:module";
import { basename, join, resolve } from "node:path";
import { median, startPageServer } from "../page-bench.mjs";
import { openOnce } from "./page-open.mjs";

const require = createRequire(new URL("../../ui/package.json", import.meta.url));
const XLSX = require("xlsx");
const [buildArg, otherArg, dirArg, runsArg] = process.argv.slice(2);
const builds = { ours: resolve(buildArg), other: resolve(otherArg) };
const dir = resolve(dirArg);
const runs = Number(runsArg ?? 3);

const servers = {
  ours: await startPageServer(builds.ours),
  other: await startPageServer(builds.other),
};
try {
  console.log(
    `| workbook (${runs} runs each) | ours: first row (runs) | ours: CPU (longest task) | other: first row (runs) | other: CPU (longest task) |`,
  );
  console.log("|---|---|---|---|---|");
  for (const f of readdirSync(dir).filter((f) => /\.xlsx?$/.test(f)).sort()) {
    const file = join(dir, f);
    const wb = XLSX.readFile(file, { sheetRows: 0 });
    const ws = wb.Sheets[wb.SheetNames[0]];
    const firstValue = String(ws[XLSX.utils.encode_cell(XLSX.utils.decode_range(ws["!ref"]).s)].v);
    const results = { ours: [], other: [] };
    for (let i = 0; i < runs; i++) {
      for (const side of ["ours", "other"]) {
        const r = await openOnce(servers[side].origin, "ours", file, firstValue);
        results[side].push(r);
        console.error(
          `${f} run ${i + 1} ${side}: ${Math.round(r.ms)} ms, CPU ${Math.round(r.cpuMs)} ms (longest task ${Math.round(r.longestTaskCpuMs)} ms)`,
        );
      }
    }
    const cells = (list) => [
      `${Math.round(median(list.map((r) => r.ms)))} ms (${list.map((r) => Math.round(r.ms)).join(" / ")})`,
      `${Math.round(median(list.map((r) => r.cpuMs)))} ms (${Math.round(median(list.map((r) => r.longestTaskCpuMs)))} ms)`,
    ];
    console.log(`| ${basename(file)} | ${[...cells(results.ours), ...cells(results.other)].join(" | ")} |`);
  }
} finally {
  servers.ours.stop();
  servers.other.stop();
}
