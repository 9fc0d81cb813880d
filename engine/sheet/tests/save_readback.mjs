// Saves real workbooks with one cell edit through `orvane-engine sheet edit`, then has
// LibreOffice read the original and the saved copy: every other cell's value, formatted
// text and formula must be equal, and so must merges, widths, heights, names, frozen
// panes and the date system. An .xlsx source must keep its untouched ZIP entries byte
// for byte, and SheetJS must read every saved file.
// node save_readback.mjs CLI FIXTURES UI_DIR WORK
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { basename, join, resolve } from "node:path";

const [cli, fixtures, uiDir, work] = process.argv.slice(2).map((p) => resolve(p));
const XLSX = createRequire(join(uiDir, "package.json"))("xlsx");

const cases = [
  { file: "formulas.xls", sheet: "Other Sheet", ref: "B1", value: "改过", notes: [] },
  { file: "formulas.xlsx", sheet: "Other Sheet", ref: "B1", value: "改过", notes: [] },
  { file: "layout.xls", sheet: "版式", ref: "D4", value: "8", notes: ["图片未保留"] },
  { file: "layout.xlsx", sheet: "版式", ref: "D4", value: "8", notes: [] },
  { file: "libreoffice-1904.xls", dir: "../sheet/xls", sheet: null, ref: "C9", value: "12.5%", notes: [] },
  // A table's header: the column is renamed with it, and the table stays where it was.
  { file: "tables.xlsx", sheet: "表", ref: "B1", value: "Count", notes: [], entries: ["xl/tables/table1.xml"] },
  // The first cell of an array formula over E2:E4: the array goes, its other cells keep
  // their values.
  { file: "tables.xlsx", stem: "tables_array", sheet: "表", ref: "E2", value: "1", notes: [], formulasGone: ["E3", "E4"] },
];

const failures = [];
const check = (ok, message) => {
  if (!ok) failures.push(message);
};

rmSync(work, { recursive: true, force: true });
mkdirSync(work, { recursive: true });

// ZIP entries as stored: name → compressed bytes.
function storedEntries(bytes) {
  const b = Buffer.from(bytes);
  let end = b.length - 22;
  while (b.readUInt32LE(end) !== 0x06054b50) end--;
  const entries = new Map();
  let at = b.readUInt32LE(end + 16);
  for (let i = 0, n = b.readUInt16LE(end + 10); i < n; i++) {
    const size = b.readUInt32LE(at + 20);
    const nameLen = b.readUInt16LE(at + 28);
    const local = b.readUInt32LE(at + 42);
    const name = b.toString("utf8", at + 46, at + 46 + nameLen);
    const data = local + 30 + b.readUInt16LE(local + 26) + b.readUInt16LE(local + 28);
    entries.set(name, { method: b.readUInt16LE(at + 10), data: b.subarray(data, data + size) });
    at += 46 + nameLen + b.readUInt16LE(at + 30) + b.readUInt16LE(at + 32);
  }
  return entries;
}

function soffice(target, outDir, files) {
  execFileSync(
    "soffice",
    [`-env:UserInstallation=file://${work}/profile`, "--headless", "--norestore",
     "--convert-to", target, "--outdir", outDir, ...files],
    { stdio: "ignore", timeout: 300000 },
  );
}

function parseCsv(text) {
  const rows = [];
  let row = [], cell = "", quoted = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') cell += c, i++;
      else if (c === '"') quoted = false;
      else cell += c;
    } else if (c === '"') quoted = true;
    else if (c === ",") row.push(cell), (cell = "");
    else if (c === "\n") row.push(cell), rows.push(row), (row = []), (cell = "");
    else if (c !== "\r") cell += c;
  }
  if (cell !== "" || row.length) row.push(cell), rows.push(row);
  return rows;
}

const colIndex = (ref) => [...ref.match(/^[A-Z]+/)[0]].reduce((n, ch) => n * 26 + ch.charCodeAt(0) - 64, 0) - 1;
const rowIndex = (ref) => Number(ref.match(/\d+$/)[0]) - 1;

// Distinct sizes in inches, to two decimals: LibreOffice converts character widths a
// little differently for the two formats.
function sizes(fods, re) {
  return [...new Set([...fods.matchAll(re)].map((m) => Number(m[1]).toFixed(2)))].sort();
}

// What LibreOffice's flat XML says of a workbook's layout, as sorted lists.
function layoutOf(fods) {
  const all = (re) => [...fods.matchAll(re)].map((m) => m[0]).sort();
  return {
    merges: all(/table:number-(columns|rows)-spanned="\d+"/g),
    widths: sizes(fods, /style:column-width="([\d.]+)in"/g),
    heights: sizes(fods, /style:row-height="([\d.]+)in"/g),
    names: all(/<table:named-range [^>]*>/g),
    tables: all(/<table:database-range [^>]*>/g),
    nullDate: all(/<table:null-date[^>]*>/g),
    panes: all(/config:name="(Horizontal|Vertical)Split(Mode|Position)" config:type="[a-z]+">\d+/g),
    bold: all(/fo:font-weight="bold"/g).length,
    fills: all(/fo:background-color="#[0-9a-f]+"/g),
    borders: [...new Set(all(/fo:border(-[a-z]+)?="[^"]+"/g).filter((b) => !b.endsWith('"none"')))],
  };
}

const originals = [], saved = [];
for (const c of cases) {
  const source = join(fixtures, c.dir ?? ".", c.file);
  const stem = c.stem ?? c.file.replace(/\./g, "_");
  const original = join(work, `${stem}-original.${c.file.split(".").pop()}`);
  writeFileSync(original, readFileSync(source));
  const sheet = c.sheet ?? XLSX.read(readFileSync(source)).SheetNames[0];
  c.sheetName = sheet;
  const editsFile = join(work, `${stem}-edits.json`);
  writeFileSync(editsFile, JSON.stringify([{ sheet, ref: c.ref, value: c.value }]));
  const out = join(work, `${stem}-saved.xlsx`);
  const report = JSON.parse(execFileSync(cli, ["sheet", "edit", original, editsFile, out], { encoding: "utf8" }));
  check(JSON.stringify(report.notes) === JSON.stringify(c.notes), `${c.file}: notes ${JSON.stringify(report.notes)}`);
  c.original = original;
  c.saved = out;
  originals.push(original);
  saved.push(out);

  // SheetJS reads the saved file and finds the edit.
  const wb = XLSX.read(readFileSync(out));
  const cell = wb.Sheets[sheet]?.[c.ref];
  check(cell !== undefined, `${c.file}: SheetJS finds no ${c.ref} in the saved file`);

  if (c.file.endsWith(".xlsx")) {
    const before = storedEntries(readFileSync(original));
    const after = storedEntries(readFileSync(out));
    const rewritten = new Set(["[Content_Types].xml", "xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml"]);
    for (const [name, entry] of before) {
      if (rewritten.has(name) || c.entries?.includes(name) || name.startsWith("xl/worksheets/sheet")) continue;
      const kept = after.get(name);
      check(kept && kept.method === entry.method && Buffer.compare(kept.data, entry.data) === 0,
            `${c.file}: entry ${name} changed`);
    }
  }
}

// Malformed edits end with a message and status 1, and write nothing.
{
  const bad = join(work, "bad.json");
  writeFileSync(bad, '[{"sheet":"x","ref":"A1"');
  const out = join(work, "never.xlsx");
  try {
    execFileSync(cli, ["sheet", "edit", join(fixtures, "formulas.xlsx"), bad, out], { stdio: "pipe" });
    check(false, "malformed edits were accepted");
  } catch (e) {
    check(e.status === 1 && /JSON/.test(String(e.stderr)), `malformed edits: status ${e.status}, ${e.stderr}`);
  }
  check(!existsSync(out), "malformed edits still wrote a file");
}

// One LibreOffice run per export kind, over every file at once.
const csvOptions = (formatted, formulas) =>
  `csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,${formatted},${formulas},false,-1`;
const kinds = { raw: csvOptions(false, false), formatted: csvOptions(true, false), formulas: csvOptions(false, true) };
const files = [...originals, ...saved];
for (const [kind, target] of Object.entries(kinds)) soffice(target, join(work, kind), files);
soffice("fods", join(work, "fods"), files);

for (const c of cases) {
  const o = basename(c.original).replace(/\.[^.]+$/, "");
  const s = basename(c.saved).replace(/\.[^.]+$/, "");
  for (const kind of Object.keys(kinds)) {
    const dir = join(work, kind);
    const sheets = readdirSync(dir).filter((f) => f.startsWith(`${o}-`)).map((f) => f.slice(o.length + 1));
    check(sheets.length > 0, `${c.file}: LibreOffice exported no ${kind} sheets`);
    for (const sheetFile of sheets) {
      const savedFile = join(dir, `${s}-${sheetFile}`);
      if (!existsSync(savedFile)) {
        check(false, `${c.file}: sheet ${sheetFile} missing after saving`);
        continue;
      }
      const a = parseCsv(readFileSync(join(dir, `${o}-${sheetFile}`), "utf8"));
      const b = parseCsv(readFileSync(savedFile, "utf8"));
      const editedSheet = sheetFile === `${c.sheetName}.csv`;
      for (let r = 0; r < Math.max(a.length, b.length); r++) {
        for (let col = 0; col < Math.max(a[r]?.length ?? 0, b[r]?.length ?? 0); col++) {
          const before = a[r]?.[col] ?? "", after = b[r]?.[col] ?? "";
          if (editedSheet && r === rowIndex(c.ref) && col === colIndex(c.ref)) continue;
          const gone = c.formulasGone?.some((ref) => r === rowIndex(ref) && col === colIndex(ref));
          if (editedSheet && kind === "formulas" && gone) {
            check(!after.startsWith("="), `${c.file}: ${JSON.stringify(after)} is still a formula`);
            continue;
          }
          // LibreOffice shows a boolean formula result of an .xls as 1 or 0 where the
          // saved copy's typed result shows TRUE or FALSE.
          const asBoolean = { 1: "TRUE", 0: "FALSE" };
          if (c.file.endsWith(".xls") && kind !== "formulas" && asBoolean[before] === after) continue;
          check(before === after, `${c.file} ${kind} ${sheetFile} row ${r + 1} col ${col + 1}: ${JSON.stringify(before)} became ${JSON.stringify(after)}`);
        }
      }
    }
  }
  const layoutA = layoutOf(readFileSync(join(work, "fods", `${o}.fods`), "utf8"));
  const layoutB = layoutOf(readFileSync(join(work, "fods", `${s}.fods`), "utf8"));
  if (c.file.endsWith(".xls")) {
    // Columns past the 256 an .xls has take the default width in the saved copy.
    layoutB.widths = layoutB.widths.filter((w) => layoutA.widths.includes(w));
  }
  for (const key of Object.keys(layoutA)) {
    check(JSON.stringify(layoutA[key]) === JSON.stringify(layoutB[key]),
          `${c.file}: ${key} ${JSON.stringify(layoutA[key])} became ${JSON.stringify(layoutB[key])}`);
  }
}

if (failures.length) {
  console.error(failures.join("\n"));
  process.exit(1);
}
console.log(`${cases.length} workbooks saved and read back alike`);
