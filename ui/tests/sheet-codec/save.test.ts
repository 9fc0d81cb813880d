// Saving with cell edits over the WebAssembly bridge, with SheetJS reading the result.
import { readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import * as XLSX from "xlsx";
import { beforeAll, describe, expect, it } from "vitest";
import { loadEngine } from "../../src/engine/bridge";
import {
  savedWorkbookName,
  saveWorkbookEdits,
  workbookSaveNotes,
} from "../../src/engine/sheet";

const fixtures = resolve(__dirname, "../../../fixtures/sheet-save");
const fixture = (name: string) => new Uint8Array(readFileSync(join(fixtures, name)));

beforeAll(async () => {
  const dir = process.env.ORVANE_WASM_DIR ?? resolve(__dirname, "../../../build/engine-wasm-out");
  await loadEngine({ wasmBinary: readFileSync(join(dir, "orvane-engine.wasm")) });
});

describe("saveWorkbookEdits", () => {
  it.each(["formulas.xlsx", "formulas.xls"])("saves %s with its edits as .xlsx", (name) => {
    const saved = saveWorkbookEdits(fixture(name), [
      { sheet: "Other Sheet", ref: "B1", value: "first" },
      { sheet: "Other Sheet", ref: "B1", value: "12.5%" },
      { sheet: "Other Sheet", ref: "C2", value: "=A1*2" },
      { sheet: "Other Sheet", ref: "A1", value: null },
      { sheet: "数据", ref: "F1", value: true },
      { sheet: "数据", ref: "D1", value: "7" }, // a formula cell: the typed value replaces it
    ]);
    // A typed formula has no value until the workbook is calculated: SheetJS shows it as a stub.
    const wb = XLSX.read(saved, { type: "array", cellFormula: true, sheetStubs: true });
    const other = wb.Sheets["Other Sheet"];
    expect(other["B1"]).toMatchObject({ t: "n", v: 0.125 });
    expect(other["C2"].f).toBe("A1*2");
    expect(other["A1"]?.v).toBeUndefined();
    expect(wb.Sheets["数据"]["F1"]).toMatchObject({ t: "b", v: true });
    expect(wb.Sheets["数据"]["D1"]).toMatchObject({ t: "n", v: 7 });
    expect(wb.Sheets["数据"]["D1"].f).toBeUndefined();
    // Untouched formulas keep their text and cached value.
    expect(wb.Sheets["数据"]["D5"]).toMatchObject({ f: "SUM(A1:A3)", v: 12 });
    expect(wb.Workbook?.Names?.map((n) => n.Name)).toContain("Total");
  });

  it("throws the engine's message for an edit it cannot save", () => {
    expect(() =>
      saveWorkbookEdits(fixture("formulas.xlsx"), [{ sheet: "无此表", ref: "A1", value: 1 }]),
    ).toThrow(/无此表/);
    expect(() => saveWorkbookEdits(new Uint8Array([1, 2, 3]), [])).toThrow();
  });
});

describe("workbookSaveNotes", () => {
  it("names what an .xls saved as .xlsx leaves behind, and nothing for an .xlsx", () => {
    expect(workbookSaveNotes(fixture("layout.xls"))).toEqual(["图片未保留"]);
    expect(workbookSaveNotes(fixture("layout.xlsx"))).toEqual([]);
  });
});

describe("savedWorkbookName", () => {
  it.each([
    ["预算.xls", "预算.xlsx"],
    ["Book.XLS", "Book.xlsx"],
    ["book.xlsx", "book.xlsx"],
    ["archive.xls.bak", "archive.xls.bak"],
  ])("%s is saved as %s", (opened, saved) => expect(savedWorkbookName(opened)).toBe(saved));
});
