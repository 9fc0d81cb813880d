// Real workbooks of 100 KB – 2 MB for the page-opening benchmark, saved by LibreOffice:
// each is written here as a flat OpenDocument spreadsheet (several sheets, rich text runs,
// formulas with their values, a long table of distinct texts) and converted by LibreOffice
// headless to .xls (BIFF8) or .xlsx. Never committed.
// Usage: node bench/sheet/make-real-workbooks.mjs OUT_DIR
// Prints one JSON line per workbook: {"file", "bytes", "firstValue"} (the text of the first
// sheet's top-left cell, which the benchmark waits for).
import { execFileSync } from "node:child_process";
import { mkdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";

const out = resolve(process.argv[2]);
mkdirSync(out, { recursive: true });

let seed = 20261216;
const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
const pick = (list) => list[Math.floor(random() * list.length)];

const WORDS = ["季度", "销售", "华东", "华北", "客户", "合同", "Alpha", "Beta", "north",
  "south", "invoice", "订单", "库存", "review", "项目", "budget", "交付", "status"];
/** `count` distinct texts of 2–9 words, numbered so that none repeats. */
const textPool = (count, prefix) =>
  Array.from({ length: count }, (_, i) =>
    `${prefix}${i} ` + Array.from({ length: 2 + Math.floor(random() * 8) }, () => pick(WORDS)).join(" "));

const esc = (s) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/"/g, "&quot;");
const col = (c) => (c >= 26 ? col(Math.floor(c / 26) - 1) : "") + String.fromCharCode(65 + (c % 26));

const cell = {
  text: (s) => `<table:table-cell office:value-type="string"><text:p>${esc(s)}</text:p></table:table-cell>`,
  // Rich text: a bold run, a red italic run, then plain text.
  rich: (a, b, c) =>
    `<table:table-cell office:value-type="string"><text:p><text:span text:style-name="T1">${esc(a)}</text:span><text:span text:style-name="T2">${esc(b)}</text:span>${esc(c)}</text:p></table:table-cell>`,
  number: (v) => `<table:table-cell office:value-type="float" office:value="${v}"><text:p>${v}</text:p></table:table-cell>`,
  formula: (f, v) =>
    `<table:table-cell table:formula="of:=${esc(f)}" office:value-type="float" office:value="${v}"><text:p>${v}</text:p></table:table-cell>`,
  textFormula: (f, v) =>
    `<table:table-cell table:formula="of:=${esc(f)}" office:value-type="string" office:string-value="${esc(v)}"><text:p>${esc(v)}</text:p></table:table-cell>`,
  empty: () => `<table:table-cell/>`,
};

/**
 * A sheet of `rows` × `cols`: a header row, then per row a text from the pool, rich text in
 * every `richEvery`-th row, numbers, and formulas (arithmetic on the row, a text join, a
 * running sum) in every `formulaEvery`-th column.
 */
function sheet(name, rows, cols, pool, { richEvery = 7, formulaEvery = 4, title } = {}) {
  const out = [`<table:table table:name="${esc(name)}">`];
  const header = [cell.text(title ?? `${name} 汇总`)];
  for (let c = 1; c < cols; c++) header.push(cell.text(`${pick(WORDS)} ${c}`));
  out.push(`<table:table-row>${header.join("")}</table:table-row>`);
  for (let r = 1; r < rows; r++) {
    const cells = [];
    const values = [];
    for (let c = 0; c < cols; c++) {
      if (c === 0) {
        cells.push(r % richEvery === 0 ? cell.rich(pick(WORDS), ` ${pick(WORDS)} `, pick(pool)) : cell.text(pick(pool)));
        values.push(0);
      } else if (c % formulaEvery === 0 && c >= 2) {
        if (c % (formulaEvery * 3) === 0) {
          const v = `${values[1]}-${r}`;
          cells.push(cell.textFormula(`[.B${r + 1}]&"-"&ROW()`, v));
          values.push(0);
        } else {
          const v = Math.round((values[c - 1] * 2 + values[c - 2]) * 100) / 100;
          cells.push(cell.formula(`[.${col(c - 1)}${r + 1}]*2+[.${col(c - 2)}${r + 1}]`, v));
          values.push(v);
        }
      } else if (c % 5 === 3) {
        cells.push(cell.text(pick(pool)));
        values.push(0);
      } else {
        const v = Math.round(random() * 1e6) / 100;
        cells.push(cell.number(v));
        values.push(v);
      }
    }
    out.push(`<table:table-row>${cells.join("")}</table:table-row>`);
  }
  out.push("</table:table>");
  return out.join("\n");
}

function fods(tables) {
  return `<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
<style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
<style:style style:name="T2" style:family="text"><style:text-properties fo:color="#c00000" fo:font-style="italic"/></style:style>
</office:automatic-styles>
<office:body><office:spreadsheet>
${tables.join("\n")}
</office:spreadsheet></office:body></office:document>
`;
}

const notes = (n) =>
  `<table:table table:name="Notes">${Array.from({ length: n }, (_, i) =>
    `<table:table-row>${cell.text(`说明 ${i}: ` + Array.from({ length: 60 }, () => pick(WORDS)).join(" "))}</table:table-row>`).join("")}</table:table>`;

// name, format, sheets. The first mirrors a reported workbook: three sheets of about
// 306 × 51, 480 × 28 and 5 × 1 cells with about 3 000 distinct texts.
const books = [
  ["report-3-sheets", "xls", () => {
    const pool = textPool(3000, "R");
    return [sheet("数据", 306, 51, pool, { title: "年度报告 2025" }), sheet("Lists", 480, 28, pool), notes(5)];
  }],
  ["formulas-4-sheets", "xls", () => {
    const pool = textPool(300, "F");
    return [1, 2, 3, 4].map((i) => sheet(`Q${i}`, 120, 16, pool, { formulaEvery: 2, title: `Q${i} 公式` }));
  }],
  ["strings-2-sheets", "xlsx", () => {
    const pool = textPool(12000, "S");
    return [sheet("Texts", 1500, 30, pool, { title: "长文本表" }), sheet("More", 800, 20, pool)];
  }],
  ["mixed-5-sheets", "xlsx", () => {
    const pool = textPool(2000, "M");
    return [sheet("Summary", 250, 40, pool, { title: "Summary 2025" }),
      ...[1, 2, 3].map((i) => sheet(`Region ${i}`, 400, 24, pool)), notes(20)];
  }],
  ["wide-strings", "xls", () => {
    const pool = textPool(8000, "W");
    return [sheet("Wide", 900, 60, pool, { richEvery: 3, title: "宽表" }), notes(10)];
  }],
];

const filters = { xls: "xls:MS Excel 97", xlsx: "xlsx:Calc MS Excel 2007 XML" };
const profile = join(out, `lo-profile-${process.pid}`);
for (const [name, format, make] of books) {
  const source = join(out, `${name}.fods`);
  const tables = make();
  writeFileSync(source, fods(tables));
  execFileSync("soffice", [`-env:UserInstallation=file://${profile}`, "--headless", "--norestore",
    "--convert-to", filters[format], "--outdir", out, source], { stdio: "ignore" });
  rmSync(source);
  const file = join(out, `${name}.${format}`);
  const firstValue = /<text:p>([^<]*)<\/text:p>/.exec(tables[0])[1];
  console.log(JSON.stringify({ file, bytes: statSync(file).size, firstValue }));
}
rmSync(profile, { recursive: true, force: true });
