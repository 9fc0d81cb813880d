// The workbook codec over the WebAssembly bridge, with SheetJS as an independent reader
// of what it writes.
import { readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import JSZip from "jszip";
import * as XLSX from "xlsx";
import { beforeAll, describe, expect, it } from "vitest";
import { loadEngine } from "../../src/engine/bridge";
import {
  readFormattedWorkbook,
  readWorkbook,
  writeWorkbook,
  type CellValue,
} from "../../src/engine/sheet";

const fixtures = resolve(__dirname, "../../../fixtures/sheet");
const fixture = (name: string) => new Uint8Array(readFileSync(join(fixtures, name)));

beforeAll(async () => {
  // Node cannot fetch the .wasm by file path: hand the module its binary.
  const dir = process.env.ORVANE_WASM_DIR ?? resolve(__dirname, "../../../build/engine-wasm-out");
  await loadEngine({ wasmBinary: readFileSync(join(dir, "orvane-engine.wasm")) });
});

/** What SheetJS sees in a workbook: sheet names and rows from A1, no cell → null. */
function oracle(bytes: Uint8Array): { name: string; rows: CellValue[][] }[] {
  const wb = XLSX.read(bytes, { type: "array" });
  return wb.SheetNames.map((name) => {
    const ws = wb.Sheets[name];
    const rows: CellValue[][] = [];
    if (ws["!ref"]) {
      const range = XLSX.utils.decode_range(ws["!ref"]);
      for (let r = 0; r <= range.e.r; r++) {
        const row: CellValue[] = [];
        for (let c = 0; c <= range.e.c; c++) {
          const cell = ws[XLSX.utils.encode_cell({ r, c })];
          row.push(cell === undefined || cell.t === "z" ? null : (cell.v as CellValue));
        }
        rows.push(row);
      }
    }
    return { name, rows };
  });
}

describe("readWorkbook", () => {
  // The same content written by LibreOffice as .xlsx and as .xls.
  it.each(["xlsx/libreoffice.xlsx", "xls/libreoffice.xls"])(
    "%s: range, values, sheets",
    async (file) => {
      const sheets = await readWorkbook(fixture(file));
      expect(sheets.map((s) => s.name)).toEqual(["Data", "Second", "Empty"]);
      const [data, second, empty] = sheets;
      expect([data.firstRow, data.firstCol]).toEqual([4, 2]); // C5
      expect(data.rows[0]).toEqual(["text", 42, 45352, true]); // the date as its serial
      expect(data.rows[1][0]).toBe(""); // #DIV/0! → empty text
      expect(data.rows[1][3]).toBe(42); // formula → cached value
      expect(data.rows[2]).toEqual(["bold and plain", 0.1, -1.5e-7, 0.25]);
      expect(data.rows[3].slice(0, 2)).toEqual(["  padded  ", ""]);
      expect(data.rows[4]).toEqual(["中文", "", 123456789012345, "last"]); // missing cell → ""
      expect(second).toMatchObject({
        name: "Second",
        firstRow: 0,
        firstCol: 0,
        rows: [
          ["x", ""],
          ["", 123],
        ],
      });
      expect(empty).toMatchObject({ name: "Empty", firstRow: -1, firstCol: -1, rows: [] });
    },
  );

  it.each(["xlsx/sheetjs.xlsx", "xls/sheetjs.xls"])(
    "%s: errors, string results, other producer",
    async (file) => {
      const [produced, second] = await readWorkbook(fixture(file));
      expect([produced.firstRow, produced.firstCol]).toEqual([1, 1]);
      expect(produced.rows).toEqual([
        ["name", 3.25, false, null], // #NULL! → the empty marker
        ["", 84, "joined", 1e21],
        [" lead and trail ", -0.000123, "", true],
      ]);
      expect(second.name).toBe("第二");
    },
  );

  it("hands over a text result and a split shared string from BIFF records", async () => {
    const [sheet] = await readWorkbook(fixture("xls/crafted-records.xls"));
    expect(sheet.rows[0][0]).toBe("表".repeat(4000) + "abc".repeat(1000));
    expect(sheet.rows.map((r) => r[0]).slice(1)).toEqual([
      "after the split", "plain label", 12.34, "公式 result", true, null, "", 1,
    ]);
  });

  // Excel 5/95 from SheetJS and hand-made in the common code pages: what SheetJS reads from
  // the same bytes. Compared from A1 with empty texts, errors and missing cells alike
  // (their distinctions are the native tests' matter); SheetJS gives U+0000 where a text
  // ends inside a two-byte character, this reader U+FFFD.
  it.each([
    "xls/sheetjs-biff5.xls",
    "xls/biff5-records.xls",
    "xls/biff5-cp936.xls",
    "xls/biff5-cp950.xls",
    "xls/biff5-cp932.xls",
    "xls/biff5-cp949.xls",
  ])("%s (Excel 5/95) reads as SheetJS reads it", async (file) => {
    const bytes = fixture(file);
    const sheets = await readWorkbook(bytes);
    const blank = (v: CellValue) => (v === "" ? null : v);
    const ours = sheets.map((s) => ({
      name: s.name,
      rows: Array.from({ length: s.firstRow + s.rows.length }, (_, r) =>
        Array.from({ length: s.firstCol + (s.rows[0]?.length ?? 0) }, (_, c) =>
          blank(s.rows[r - s.firstRow]?.[c - s.firstCol] ?? null),
        ),
      ),
    }));
    const wb = XLSX.read(bytes, { type: "array" });
    const theirs = oracle(bytes).map(({ name, rows }) => ({
      name,
      rows: rows.map((row, r) =>
        row.map((v, c) =>
          wb.Sheets[name][XLSX.utils.encode_cell({ r, c })]?.t === "e"
            ? null
            : blank(typeof v === "string" ? v.replace(/\u0000/g, "\uFFFD") : v),
        ),
      ),
    }));
    expect(ours).toEqual(theirs);
  });

  it.each([
    ["protected/encrypted-package.xlsx", "File is password-protected"],
    ["protected/filepass.xls", "File is password-protected"],
    ["protected/filepass-biff5.xls", "File is password-protected"],
  ])("%s fails with %s", async (file, message) => {
    await expect(readWorkbook(fixture(file))).rejects.toThrow(new Error(message));
  });

  it("fails with a message for content that is no workbook, keeping the bytes", async () => {
    const text = new TextEncoder().encode("name,value\nx,1\n");
    await expect(readWorkbook(text)).rejects.toThrow(/Unrecognised file format/);
    expect(new TextDecoder().decode(text)).toBe("name,value\nx,1\n");
    const truncated = fixture("xlsx/libreoffice.xlsx").slice(0, 2000);
    await expect(readWorkbook(truncated)).rejects.toThrow(/./);
  });
});

describe("readFormattedWorkbook", () => {
  const view = (name: string) =>
    new Uint8Array(readFileSync(join(fixtures, "../sheet-view", name)));

  it.each(["formatted.xlsx", "formatted.xls"])(
    "%s: each cell's style, the errors, the layout and the engine's formats",
    async (file) => {
      const { sheets, layout, formatter } = await readFormattedWorkbook(view(file));
      const [sheet] = sheets;
      expect([sheet.firstRow, sheet.firstCol]).toEqual([1, 0]);
      const width = sheet.rows[0].length;
      const styleOf = (row: number, col: number) =>
        layout.styles[sheet.styleIds![(row - 1) * width + col]];
      expect(styleOf(1, 0)).toMatchObject({ bold: true, fill: "#FFF2CC", h: "center" });
      expect(styleOf(2, 1).format).toMatch(/yyyy/);
      expect(formatter.number(styleOf(2, 1).format!, sheet.rows[1][1] as number, false).text).toBe(
        "2024-01-01",
      );
      expect(sheet.errors!.get(4 * width + 3)).toBe("#DIV/0!");
      expect(sheet.layout!.merges).toEqual([[1, 4, 1, 5]]);
      expect(sheet.layout!.rows).toContainEqual([5, 45, false, -1]);
    },
  );

  it("formats in the workbook's date system, with the format's colour", async () => {
    const { formatter } = await readFormattedWorkbook(view("formatted-1904.xlsx"));
    expect(formatter.number("yyyy-mm-dd", 0, true).text).toBe("1904-01-01");
    expect(formatter.number("[Red]0.0", 2, false)).toEqual({ text: "2.0", color: "#FF0000" });
    expect(formatter.text('"COB on "@', "Friday")).toEqual({ text: "COB on Friday", color: undefined });
  });
});

/** A one-sheet .xlsx package of the given sheetData markup. */
async function xlsxOf(sheetData: string): Promise<Uint8Array> {
  const main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const pkg = "http://schemas.openxmlformats.org/package/2006/relationships";
  const zip = new JSZip();
  zip.file(
    "[Content_Types].xml",
    `<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>`,
  );
  zip.file(
    "_rels/.rels",
    `<Relationships xmlns="${pkg}"><Relationship Id="rId1" Type="${rel}/officeDocument" Target="xl/workbook.xml"/></Relationships>`,
  );
  zip.file(
    "xl/workbook.xml",
    `<workbook xmlns="${main}" xmlns:r="${rel}"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>`,
  );
  zip.file(
    "xl/_rels/workbook.xml.rels",
    `<Relationships xmlns="${pkg}"><Relationship Id="rId1" Type="${rel}/worksheet" Target="worksheets/sheet1.xml"/></Relationships>`,
  );
  zip.file("xl/worksheets/sheet1.xml", `<worksheet xmlns="${main}"><sheetData>${sheetData}</sheetData></worksheet>`);
  return zip.generateAsync({ type: "uint8array" });
}

describe("rows decoded when asked for", () => {
  it("gives each row once, whole and in place, whatever order the file and the asks take", async () => {
    // Rows and cells out of order, an error, a boolean and a gap.
    const bytes = await xlsxOf(
      `<row r="4"><c r="C4" t="e"><v>#N/A</v></c><c r="B4"><v>4</v></c></row>` +
        `<row r="2"><c r="B2" t="inlineStr"><is><t>two</t></is></c></row>` +
        `<row r="3"><c r="D3" t="b"><v>1</v></c></row>`,
    );
    const [sheet] = (await readFormattedWorkbook(bytes)).sheets;
    const rows = sheet.rowsOnDemand!;
    expect([sheet.firstRow, sheet.firstCol, rows.count, rows.width]).toEqual([1, 1, 3, 3]);
    const asked = [2, 0, 1].map((r) => rows.at(r));
    expect([asked[1], asked[2], asked[0]]).toEqual([
      ["two", "", ""],
      ["", "", true],
      [4, "", ""],
    ]);
    expect(sheet.errors!.get(2 * 3 + 1)).toBe("#N/A");
    // The same arrays as the whole sheet's rows, so an edit of one shows in both.
    rows.at(0)[1] = "edited";
    expect(sheet.rows[0]).toBe(rows.at(0));
    expect(sheet.rows.map((row) => row[1])).toEqual(["edited", "", ""]);
  });
});

describe("writeWorkbook", () => {
  const values: CellValue[][] = [
    [1, 0.1, -2.5e-7, 1e21, 123456789.123],
    ["text", "", "  spaced  ", "中文 ✓ 😀", "line\r\nbreak"],
    [true, false, null, "_x0041_ literal", "<&>\"'"],
  ];

  it("writes what an independent reader sees as the same names and values", async () => {
    const bytes = await writeWorkbook([
      { name: "Values", rows: values },
      { name: "第二页", rows: [[null, 7]] },
    ]);
    const seen = oracle(bytes);
    expect(seen.map((s) => s.name)).toEqual(["Values", "第二页"]);
    expect(seen[0].rows).toEqual(values);
    expect(seen[1].rows).toEqual([[null, 7]]);
  });

  it("reads back what it wrote", async () => {
    const sheets = await readWorkbook(await writeWorkbook([{ name: "S", rows: values }]));
    expect(sheets[0].firstRow).toBe(0);
    expect(sheets[0].rows).toEqual(values.map((r) => r.map((v) => (v === null ? "" : v))));
  });

  it("writes every double so that it reads back exactly", async () => {
    const bits = new DataView(new ArrayBuffer(8));
    let seed = 99;
    const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648);
    const numbers: number[] = [];
    while (numbers.length < 4000) {
      bits.setUint32(0, next() * 2);
      bits.setUint32(4, next() * 2);
      const random = bits.getFloat64(0);
      if (Number.isFinite(random)) numbers.push(random);
      numbers.push((next() - 1e9) / 10 ** (next() % 9));
    }
    const rows = Array.from({ length: numbers.length / 8 }, (_, r) =>
      numbers.slice(r * 8, r * 8 + 8),
    );
    const bytes = await writeWorkbook([{ name: "N", rows }]);
    const normalise = (v: CellValue) => (Object.is(v, -0) ? 0 : v);
    expect((await readWorkbook(bytes))[0].rows).toEqual(rows.map((r) => r.map(normalise)));
    expect(oracle(bytes)[0].rows).toEqual(rows.map((r) => r.map(normalise)));
  });

  it("writes an empty text as a text cell, a sheet without values as an empty sheet", async () => {
    const bytes = await writeWorkbook([
      { name: "Sheet1", rows: [[""]] },
      { name: "Nothing", rows: [[null]] },
    ]);
    const [a, b] = oracle(bytes);
    expect(a.rows).toEqual([[""]]);
    expect(b.rows).toEqual([]);
  });

  it("writes non-finite numbers as their text", async () => {
    const bytes = await writeWorkbook([{ name: "S", rows: [[Infinity, -Infinity, NaN]] }]);
    const [sheet] = oracle(bytes);
    expect(sheet.rows).toEqual([["Infinity", "-Infinity", "NaN"]]);
  });

  it("drops from sheet names what XML cannot carry; texts keep it as the format's escapes", async () => {
    const forbidden = "\u0001\u000b\ufffe\uffff";
    const text = `a${forbidden}b`;
    const bytes = await writeWorkbook([{ name: `Q${forbidden}1\t表`, rows: [[text]] }]);
    const [seen] = oracle(bytes);
    expect(seen).toEqual({ name: "Q1表", rows: [[text]] });
    expect((await readWorkbook(bytes))[0]).toMatchObject({ name: "Q1表", rows: [[text]] });
  });

  type Sheets = { name: string; rows: CellValue[][] }[];
  const refusals: [string, Sheets, RegExp][] = [
    ["a name longer than 31 characters", [{ name: "x".repeat(32), rows: [] }], /longer than 31/],
    ...["\\", "/", "?", "*", "[", "]"].map(
      (c): [string, Sheets, RegExp] => [
        `the character ${c}`,
        [{ name: `a${c}b`, rows: [] }],
        /not allowed/,
      ],
    ),
    [
      "a name already present",
      [
        { name: "Same", rows: [] },
        { name: "Same", rows: [] },
      ],
      /already present/,
    ],
    [
      "a text longer than 32767 characters",
      [{ name: "S", rows: [["y".repeat(32768)]] }],
      /longer than 32767/,
    ],
    ["no sheets", [], /at least one sheet/],
  ];
  it.each(refusals)("refuses %s", async (_, sheets, message) => {
    await expect(writeWorkbook(sheets)).rejects.toThrow(message);
  });

  it("accepts the limits themselves and names that differ only in case", async () => {
    const bytes = await writeWorkbook([
      { name: "x".repeat(31), rows: [["y".repeat(32767)]] },
      { name: "same", rows: [] },
      { name: "SAME", rows: [] },
    ]);
    const seen = oracle(bytes);
    expect(seen.map((s) => s.name)).toEqual(["x".repeat(31), "same", "SAME"]);
    expect((seen[0].rows[0][0] as string).length).toBe(32767);
  });
});
