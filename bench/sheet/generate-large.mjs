// The large-sheet workbook: 100 000 rows × 20 columns (10 of numbers, half with two
// decimals; 10 of texts from a pool of 2 000 in the shared-strings table), one sheet,
// written directly as an .xlsx package with deflate, as office software stores it.
// Usage: node bench/sheet/generate-large.mjs OUT_FILE
// Prints the first data field of row 1 as the grid shows it.
import { writeFileSync } from "node:fs";
import { createRequire } from "node:module";

const require = createRequire(new URL("../../ui/package.json", import.meta.url));
const JSZip = require("jszip");

const LARGE_ROWS = 100_000;
const COLS = 20;
const POOL = 2_000;
const MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const PKG_REL_NS = "http://schemas.openxmlformats.org/package/2006/relationships";
const XML = `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>`;

const columns = Array.from({ length: COLS }, (_, c) => String.fromCharCode(65 + c));
let seed = 12345;
const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;

let firstValue;
const rows = [];
for (let r = 1; r <= LARGE_ROWS; r++) {
  let cells = "";
  for (let c = 0; c < 10; c++) {
    const v = c % 2 ? Math.round(random() * 1e6) / 100 : Math.floor(random() * 100000);
    firstValue ??= v;
    cells += `<c r="${columns[c]}${r}"><v>${v}</v></c>`;
  }
  for (let c = 10; c < COLS; c++) {
    cells += `<c r="${columns[c]}${r}" t="s"><v>${Math.floor(random() * POOL)}</v></c>`;
  }
  rows.push(`<row r="${r}">${cells}</row>`);
}
let shared = "";
for (let i = 0; i < POOL; i++) shared += `<si><t>文本 ${i}</t></si>`;

const zip = new JSZip();
zip.file(
  "[Content_Types].xml",
  `${XML}<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">` +
    `<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>` +
    `<Default Extension="xml" ContentType="application/xml"/>` +
    `<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>` +
    `<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>` +
    `<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>` +
    `</Types>`,
);
zip.file(
  "_rels/.rels",
  `${XML}<Relationships xmlns="${PKG_REL_NS}">` +
    `<Relationship Id="rId1" Type="${REL_NS}/officeDocument" Target="xl/workbook.xml"/></Relationships>`,
);
zip.file(
  "xl/workbook.xml",
  `${XML}<workbook xmlns="${MAIN_NS}" xmlns:r="${REL_NS}">` +
    `<sheets><sheet name="Large" sheetId="1" r:id="rId1"/></sheets></workbook>`,
);
zip.file(
  "xl/_rels/workbook.xml.rels",
  `${XML}<Relationships xmlns="${PKG_REL_NS}">` +
    `<Relationship Id="rId1" Type="${REL_NS}/worksheet" Target="worksheets/sheet1.xml"/>` +
    `<Relationship Id="rId2" Type="${REL_NS}/sharedStrings" Target="sharedStrings.xml"/>` +
    `</Relationships>`,
);
zip.file(
  "xl/sharedStrings.xml",
  `${XML}<sst xmlns="${MAIN_NS}" count="${POOL}" uniqueCount="${POOL}">${shared}</sst>`,
);
zip.file(
  "xl/worksheets/sheet1.xml",
  `${XML}<worksheet xmlns="${MAIN_NS}"><dimension ref="A1:${columns[COLS - 1]}${LARGE_ROWS}"/>` +
    `<sheetData>${rows.join("")}</sheetData></worksheet>`,
);
const bytes = await zip.generateAsync({
  type: "nodebuffer",
  compression: "DEFLATE",
  compressionOptions: { level: 6 },
});
writeFileSync(process.argv[2], bytes);
console.log(String(firstValue));
