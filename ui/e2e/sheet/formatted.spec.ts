import { expect, test } from "@playwright/test";
import {
  columnLetters,
  editCell,
  fixture,
  gridCell,
  gridRows,
  openFile,
  readDownload,
  saveWorkbook,
} from "./workbook";

// LibreOffice's workbook: sheet "格式" holds A2:F7 with styles, a merge, sizes and formulas.
for (const name of ["formatted.xlsx", "formatted.xls"]) {
  test(`${name}: cells show as the workbook formats them`, async ({ page }) => {
    await openFile(page, name, fixture(name));
    expect(await columnLetters(page)).toEqual(["A", "B", "C", "D", "E", "F"]);
    const rows = await gridRows(page);
    expect(rows.map((r) => r[0])).toEqual(["2", "3", "4", "5", "6", "7"]);
    // Row 2 has its merged E2:F2 drawn once.
    expect(rows[0]).toEqual(["2", "项目", "日期", "金额", "占比", "合并标题"]);
    expect(rows[1]).toEqual(["3", "苹果", "2024-01-01", "1,234.50", "12.50%", "", ""]);
    expect(rows[4].slice(0, 4)).toEqual(["6", "合计", "", "1,214.50"]);
    expect(rows[4][4]).toBe("#DIV/0!");
    expect(rows[4][6]).toBe("#N/A");

    const header = gridCell(page, 0, 0);
    await expect(header).toHaveCSS("font-weight", "700");
    await expect(header).toHaveCSS("background-color", "rgb(255, 242, 204)");
    await expect(header).toHaveCSS("border-bottom-width", "2px");
    await expect(gridCell(page, 2, 0)).toHaveCSS("font-style", "italic");
    await expect(gridCell(page, 2, 0)).toHaveCSS("color", "rgb(192, 0, 0)");
    await expect(gridCell(page, 4, 4)).toHaveCSS("white-space", "pre-wrap");
    // Widths and heights from the file: A is 14 characters, row 6 is 45 points high.
    expect((await gridCell(page, 0, 0).boundingBox())!.width).toBeCloseTo(98, 0);
    expect((await gridCell(page, 4, 0).boundingBox())!.height).toBeCloseTo(60, 0);
    const merged = (await gridCell(page, 0, 4).boundingBox())!;
    const f = (await gridCell(page, 1, 5).boundingBox())!;
    expect(merged.x + merged.width).toBeCloseTo(f.x + f.width, 0);
  });
}

test("a formula shows its value, and its text while edited and in the formula line", async ({
  page,
}) => {
  await openFile(page, "formatted.xlsx", fixture("formatted.xlsx"));
  await gridCell(page, 4, 2).click();
  await expect(page.getByTestId("cell-address")).toHaveText("C6");
  await expect(page.getByLabel("公式")).toHaveValue("=SUM(C3:C5)");
  await gridCell(page, 4, 2).dblclick();
  await expect(page.locator(".ov-sheet-editor")).toHaveValue("=SUM(C3:C5)");
  await page.keyboard.press("Escape");
  await expect(gridCell(page, 4, 2)).toHaveText("1,214.50");

  // A date cell is edited as its stored serial; the new number keeps the cell's format.
  await gridCell(page, 1, 1).dblclick();
  await expect(page.locator(".ov-sheet-editor")).toHaveValue("45292");
  await page.locator(".ov-sheet-editor").fill("45300");
  await page.locator(".ov-sheet-editor").press("Enter");
  await expect(gridCell(page, 1, 1)).toHaveText("2024-01-09");
  await editCell(page, 1, 3, "0.5");
  await expect(gridCell(page, 1, 3)).toHaveText("50.00%");

  const { book } = await readDownload(await saveWorkbook(page));
  const saved = book.Sheets["格式"];
  expect([saved.B3.v, saved.D3.v, saved.C6.f]).toEqual([45300, 0.5, "SUM(C3:C5)"]);
});

test("frozen rows and columns stay in view while the sheet scrolls", async ({ page }) => {
  await page.setViewportSize({ width: 700, height: 400 });
  await openFile(page, "frozen-pane.xlsx", fixture("frozen-pane.xlsx"));
  const before = (await gridCell(page, 0, 0).boundingBox())!;
  await page.locator(".ov-sheet-area").evaluate((area) => {
    area.style.height = "120px";
    area.style.flex = "none";
    area.style.width = "300px";
  });
  await page.locator(".ov-sheet-area").evaluate((area) => area.scrollTo(200, 200));
  // Row 2 (frozen) and column A (frozen) do not move; B3 scrolled away.
  await expect
    .poll(async () => (await gridCell(page, 0, 0).boundingBox())?.y)
    .toBeCloseTo(before.y, 0);
  expect((await gridCell(page, 0, 0).boundingBox())!.x).toBeCloseTo(before.x, 0);
  const a3 = (await gridCell(page, 1, 0).boundingBox())!;
  expect(a3.x).toBeCloseTo(before.x, 0);
});
