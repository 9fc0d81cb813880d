import { expect, test } from "@playwright/test";
import JSZip from "jszip";
import { editCell, gridCell, gridRows, openFile, readDownload, saveWorkbook, workbookOf } from "./workbook";

test("typed text becomes a number, a percentage, a boolean, a formula or text", async ({ page }) => {
  const seed = [["text", "text", "text", "text", "text", "text", "text"]];
  await openFile(page, "edit.xlsx", workbookOf({ Edit: seed }));

  const typed = ["1.5", "12.5%", "true", "0x10", " ", "=A1*2", "第一行"];
  for (const [col, text] of typed.entries()) await editCell(page, 0, col, text);

  // Numbers show in the cell's General format; a new formula shows as typed until saved.
  expect(await gridRows(page)).toEqual([
    ["1", "1.5", "0.125", "TRUE", "0x10", " ", "=A1*2", "第一行"],
  ]);
  // The field shows the stored value again when the cell is edited once more.
  await gridCell(page, 0, 1).dblclick();
  await expect(page.locator(".ov-sheet-editor")).toHaveValue("0.125");
  await page.keyboard.press("Escape");
  await gridCell(page, 0, 5).click();
  await expect(page.getByLabel("公式")).toHaveValue("=A1*2");

  const { book, bytes } = await readDownload(await saveWorkbook(page));
  // The typed formula is saved as a formula, for the workbook to calculate on opening.
  const sheetXml = await (await JSZip.loadAsync(bytes)).file("xl/worksheets/sheet1.xml")!.async("string");
  expect(sheetXml).toMatch(/<c r="F1"[^>]*>\s*<f>A1\*2<\/f>/);
  const sheet = book.Sheets.Edit;
  const cells = ["A1", "B1", "C1", "D1", "E1", "G1"].map((ref) => [sheet[ref].t, sheet[ref].v]);
  expect(cells).toEqual([
    ["n", 1.5],
    ["n", 0.125],
    ["b", true],
    ["s", "0x10"],
    ["s", " "],
    ["s", "第一行"],
  ]);
});
