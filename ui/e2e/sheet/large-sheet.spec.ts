import { writeFileSync } from "node:fs";
import { expect, test, type Page } from "@playwright/test";
import { numericWorkbook, openFile } from "./workbook";

const ROWS = 100_000;
const COLUMNS = 20;
const valueAt = (row: number, column: number) => row * 100 + column; // row 1-based

/** Row number and field texts of the grid row under a point of the grid area. */
function rowAt(page: Page, where: "top" | "middle" | "bottom") {
  return page.locator("table").evaluate((table, where) => {
    const area = table.parentElement!.getBoundingClientRect();
    const y =
      where === "top"
        ? area.top + 30
        : where === "bottom"
          ? area.bottom - 30
          : (area.top + area.bottom) / 2;
    const hit = document.elementFromPoint(area.left + 40, y);
    const row = hit?.closest("tr");
    if (!row || !row.querySelector("input")) return null;
    return Array.from(row.cells).map((cell, i) =>
      i === 0 ? (cell.textContent ?? "") : cell.querySelector("input")!.value,
    );
  }, where);
}

function scrollGridTo(page: Page, fraction: number) {
  return page.locator("table").evaluate((table, fraction) => {
    const area = table.parentElement!;
    area.scrollTop = fraction * (area.scrollHeight - area.clientHeight);
  }, fraction);
}

function expectedRow(rowNumber: number) {
  const values = Array.from({ length: COLUMNS }, (_, c) => String(valueAt(rowNumber, c)));
  return [String(rowNumber), ...values];
}

test("a 100 000-row sheet draws only rows near the viewport and scrolls to the right rows", async ({
  page,
}, testInfo) => {
  test.setTimeout(180_000);
  const path = testInfo.outputPath("large.xlsx");
  writeFileSync(path, await numericWorkbook(ROWS, COLUMNS, valueAt));
  await openFile(page, "large.xlsx", path, 120_000);

  expect(await rowAt(page, "top")).toEqual(expectedRow(1));
  expect(await page.locator("table input").count()).toBeLessThan(200 * COLUMNS);

  // Every row under the viewport is drawn and shows its own values, wherever it is scrolled.
  for (const fraction of [0.5, 0.123, 1]) {
    await scrollGridTo(page, fraction);
    for (const where of ["top", "middle", "bottom"] as const) {
      await expect
        .poll(async () => {
          const row = await rowAt(page, where);
          return row && row.join() === expectedRow(Number(row[0])).join();
        })
        .toBe(true);
    }
  }
  await expect.poll(() => rowAt(page, "bottom")).toEqual(expectedRow(ROWS));

  // An edit survives its row being scrolled away and drawn again.
  await scrollGridTo(page, 0.5);
  await expect.poll(() => rowAt(page, "middle")).not.toBeNull();
  const middle = (await rowAt(page, "middle"))!;
  const rowNumber = Number(middle[0]);
  expect(rowNumber).toBeGreaterThan(40_000);
  expect(rowNumber).toBeLessThan(60_000);
  const field = page.locator(`table tr[data-row="${rowNumber - 1}"] input`).nth(3);
  await field.fill("已编辑");
  await scrollGridTo(page, 0);
  await expect.poll(() => rowAt(page, "top")).toEqual(expectedRow(1));
  await expect(page.locator(`table tr[data-row="${rowNumber - 1}"]`)).toHaveCount(0);
  await scrollGridTo(page, 0.5);
  await expect(field).toHaveValue("已编辑");
});
