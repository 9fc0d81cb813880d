// The benchmark workbook: 50 000 rows × 20 columns = 1 000 000 cells (numbers, texts
// from a pool of 2 000 that land in the shared-strings table, and a formula with its
// cached value in every 100th row), written by SheetJS as .xlsx and .xls.
// Usage (from ui/): node ../bench/sheet/generate.mjs OUT_DIR
import { mkdirSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join, resolve } from "node:path";
import { benchRows, ROWS } from "./rows.mjs";

const require = createRequire(resolve(process.cwd(), "package.json"));
const XLSX = require("xlsx");

const out = process.argv[2];
mkdirSync(out, { recursive: true });
const rows = benchRows();
const ws = XLSX.utils.aoa_to_sheet(rows);
for (let r = 0; r < ROWS; r += 100) {
  const ref = XLSX.utils.encode_cell({ r, c: 0 });
  ws[ref] = { t: "n", v: rows[r][0], f: `B${r + 1}*0+${rows[r][0]}` };
}
const wb = XLSX.utils.book_new();
XLSX.utils.book_append_sheet(wb, ws, "Bench");
const xlsx = XLSX.write(wb, { type: "buffer", bookType: "xlsx", bookSST: true, compression: true });
writeFileSync(join(out, "bench.xlsx"), xlsx);
writeFileSync(join(out, "bench.xls"), XLSX.write(wb, { type: "buffer", bookType: "biff8" }));
