import { expect, test } from "@playwright/test";
import { gridRows, openFile, readDownload, saveWorkbook, workbookOf } from "./workbook";

test("typed text is stored by the numeral rule and the field shows the stored value", async ({
  page,
}) => {
  const seed = [["text", "text", "text", "text", "text", "text", "text", "text"]];
  await openFile(page, "edit.xlsx", workbookOf({ Edit: seed }));
  const fields = page.locator("table input");
  await expect(fields).toHaveCount(8);

  const typeKeyByKey = async (index: number, text: string) => {
    await fields.nth(index).fill("");
    await fields.nth(index).pressSequentially(text);
  };
  await typeKeyByKey(0, "1.5"); // "1." shows 1, so the 5 follows the 1
  await fields.nth(1).fill("1.5"); // pasted whole
  await typeKeyByKey(2, "0x10"); // "0x1" is already 1
  await fields.nth(3).fill("0x10");
  await typeKeyByKey(4, "007");
  await fields.nth(5).fill(" ");
  await fields.nth(6).fill("123456789012345678901234567890");
  await typeKeyByKey(7, "1e3");

  expect(await gridRows(page)).toEqual([
    ["1", "15", "1.5", "10", "16", "7", " ", "1.2345678901234568e+29", "1000"],
  ]);

  const { book } = await readDownload(await saveWorkbook(page));
  const sheet = book.Sheets.Edit;
  const cells = ["A1", "B1", "C1", "D1", "E1", "F1", "G1", "H1"].map((ref) => [
    sheet[ref].t,
    sheet[ref].v,
  ]);
  expect(cells).toEqual([
    ["n", 15],
    ["n", 1.5],
    ["n", 10],
    ["n", 16],
    ["n", 7],
    ["s", " "],
    ["n", 1.2345678901234568e29],
    ["n", 1000],
  ]);
});
