import { expect, test } from "@playwright/test";
import * as XLSX from "xlsx";
import { editCell, gridRows, openFile, readDownload, saveWorkbook } from "./workbook";

// One row of every kind of stored value, with formats and formulas.
function workbookOfEveryKind(): Buffer {
  const sheet: XLSX.WorkSheet = {
    "!ref": "A1:I1",
    // Wide enough for the date, which a column of the default width shows as ###.
    "!cols": [{ wch: 12 }],
    A1: { t: "n", v: 45366, z: "yyyy-mm-dd" }, // 2024-03-15
    B1: { t: "n", v: 0.25, z: "0%" },
    C1: { t: "n", v: 3, f: "1+2" },
    D1: { t: "s", v: "AB", f: 'CONCATENATE("A","B")' },
    E1: { t: "b", v: true },
    F1: { t: "e", v: 0x00, w: "#NULL!" },
    G1: { t: "e", v: 0x07, w: "#DIV/0!" },
    H1: { t: "s", v: "第一行\n第二行" },
    // I1 missing
  };
  const book = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(book, sheet, "Kinds");
  return XLSX.write(book, { type: "buffer", bookType: "xlsx", cellStyles: true });
}

test("values show formatted, formulas by their values, errors as their text", async ({
  page,
}) => {
  await openFile(page, "kinds.xlsx", workbookOfEveryKind());
  expect(await gridRows(page)).toEqual([
    ["1", "2024-03-15", "25%", "3", "AB", "TRUE", "#NULL!", "#DIV/0!", "第一行 第二行", ""],
  ]);

  // Saved unedited, every cell keeps its value, format, formula and error.
  const sheet = (await readDownload(await saveWorkbook(page))).book.Sheets.Kinds;
  const saved = ["A1", "B1", "C1", "D1", "E1", "F1", "G1", "H1", "I1"].map((ref) =>
    sheet[ref] ? [sheet[ref].t, sheet[ref].v] : null,
  );
  expect(saved).toEqual([
    ["n", 45366],
    ["n", 0.25],
    ["n", 3],
    ["s", "AB"],
    ["b", true],
    ["e", 0x00],
    ["e", 0x07],
    ["s", "第一行\n第二行"],
    null,
  ]);
  expect(sheet.C1.f).toBe("1+2");
});

test("a text with line breaks is edited whole and kept when left unchanged", async ({ page }) => {
  const book = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet([["上\n下", "x"]]), "S");
  await openFile(page, "lines.xlsx", XLSX.write(book, { type: "buffer", bookType: "xlsx" }));
  await editCell(page, 0, 1, "y");
  await page.locator('.ov-sheet-cell[data-row="0"][data-col="0"]').dblclick();
  await expect(page.locator(".ov-sheet-editor")).toHaveValue("上\n下");
  await page.locator(".ov-sheet-editor").press("Enter");
  const sheet = (await readDownload(await saveWorkbook(page))).book.Sheets.S;
  expect([sheet.A1.v, sheet.B1.v]).toEqual(["上\n下", "y"]);
});
