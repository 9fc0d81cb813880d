// SheetJS in Node: `read FILE` (XLSX.read) or `write` (the benchmark rows through
// aoa_to_sheet and XLSX.write as .xlsx). Prints one JSON line: time and peak memory.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { resolve } from "node:path";
import { benchRows } from "./rows.mjs";

const require = createRequire(resolve(process.cwd(), "package.json"));
const XLSX = require("xlsx");
const [op, file] = process.argv.slice(2);

let ms;
if (op === "read") {
  const bytes = readFileSync(file);
  const start = performance.now();
  const wb = XLSX.read(bytes, { type: "buffer" });
  ms = performance.now() - start;
  if (!wb.SheetNames.length) throw new Error("nothing read");
} else {
  const rows = benchRows();
  const start = performance.now();
  const wb = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(wb, XLSX.utils.aoa_to_sheet(rows), "Bench");
  const out = XLSX.write(wb, { type: "buffer", bookType: "xlsx", bookSST: true, compression: true });
  ms = performance.now() - start;
  if (!out.length) throw new Error("nothing written");
}
const peakMB = process.resourceUsage().maxRSS / 1024;
console.log(JSON.stringify({ op, ms: Math.round(ms), peakMB: Math.round(peakMB) }));
