import { expect, test } from "@playwright/test";
import {
  columnLetters,
  fixture,
  gridRows,
  openFile,
  readDownload,
  saveWorkbook,
} from "./workbook";

test("two sheets: the bar shows both names, the first current, and switches sheets", async ({
  page,
}) => {
  await openFile(page, "two-sheets.xlsx", fixture("two-sheets.xlsx"));
  const first = page.getByRole("button", { name: "数据", exact: true });
  const second = page.getByRole("button", { name: "第二页", exact: true });
  await expect(first).toHaveClass("btn primary");
  await expect(second).toHaveClass("btn");
  expect(await gridRows(page)).toEqual([
    ["1", "名称", "数量"],
    ["2", "苹果", "12.5"],
  ]);

  await second.click();
  await expect(second).toHaveClass("btn primary");
  await expect(first).toHaveClass("btn");
  expect(await gridRows(page)).toEqual([["1", "第二页内容"]]);
});

test("a range starting at C5 shows the workbook's own row numbers and letters", async ({
  page,
}) => {
  await openFile(page, "offset-c5.xlsx", fixture("offset-c5.xlsx"));
  await expect(page.getByRole("button", { name: "偏移" })).toHaveCount(0);
  expect(await gridRows(page)).toEqual([
    ["5", "起点", "1"],
    ["6", "", "42"],
  ]);
  expect(await columnLetters(page)).toEqual(["C", "D"]);

  // Saved, every cell stays at its own address.
  const download = await saveWorkbook(page);
  expect(download.suggestedFilename()).toBe("offset-c5.xlsx");
  const { book } = await readDownload(download);
  expect(book.SheetNames).toEqual(["偏移"]);
  const sheet = book.Sheets["偏移"];
  expect([sheet.C5.v, sheet.D5.v, sheet.D6.v]).toEqual(["起点", 1, 42]);
  expect(sheet.A1).toBeUndefined();
});

test("an .xls workbook is saved as SpreadsheetML under the .xlsx name", async ({ page }) => {
  await openFile(page, "two-sheets.xls", fixture("two-sheets.xls"));
  await expect(page.getByRole("button", { name: "第二页", exact: true })).toBeVisible();
  expect(await gridRows(page)).toEqual([
    ["1", "名称", "数量"],
    ["2", "苹果", "12.5"],
  ]);

  const download = await saveWorkbook(page);
  expect(download.suggestedFilename()).toBe("two-sheets.xlsx");
  const { bytes, book } = await readDownload(download);
  expect(bytes.subarray(0, 4)).toEqual(Buffer.from("PK\x03\x04", "latin1"));
  expect(book.SheetNames).toEqual(["数据", "第二页"]);
  expect(book.Sheets["数据"].B2.v).toBe(12.5);
  expect(book.Sheets["第二页"].A1.v).toBe("第二页内容");
});

test("an Excel 5/95 workbook shows its texts in the workbook's code page", async ({ page }) => {
  const path = new URL("../../../fixtures/sheet/xls/biff5-cp936.xls", import.meta.url).pathname;
  await openFile(page, "biff5-cp936.xls", path);
  expect(await gridRows(page)).toEqual([
    ["1", "简体中文 GBK 测试"],
    ["2", "富文本 rich"],
    ["3", "公式结果"],
    ["4", "abc\uFFFD"],
  ]);
  const { book } = await readDownload(await saveWorkbook(page));
  expect(book.SheetNames).toEqual(["数据表"]);
});

test("a damaged workbook shows the failure sheet, which cannot be saved", async ({ page }) => {
  const damaged = fixture("two-sheets.xlsx").subarray(0, 300);
  await openFile(page, "damaged.xlsx", damaged);
  const rows = await gridRows(page);
  expect(rows).toHaveLength(1);
  expect(rows[0]).toHaveLength(2);
  expect(rows[0][1]).toMatch(/^解析失败：./);
  await expect(page.getByRole("button", { name: /保存 \/ 另存为 xlsx/ })).toBeDisabled();
});
