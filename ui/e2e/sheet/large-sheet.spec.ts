import { writeFileSync } from "node:fs";
import { expect, test, type Page } from "@playwright/test";
import { editCell, gridCell, numericWorkbook, openFile } from "./workbook";

const ROWS = 100_000;
const COLUMNS = 20;
const valueAt = (row: number, column: number) => row * 100 + column; // row 1-based

/**
 * Row number, then "column:text" for each drawn cell, of the grid row under a point of the grid
 * area (columns far from the viewport are not drawn).
 */
function rowAt(page: Page, where: "top" | "middle" | "bottom") {
  return page.locator(".ov-sheet-area").evaluate((area, where) => {
    const box = area.getBoundingClientRect();
    // Below the column letters, above the horizontal scroll bar.
    const y =
      where === "top"
        ? box.top + 30
        : where === "bottom"
          ? box.top + area.clientHeight - 6
          : (box.top + box.bottom) / 2;
    const hit = document.elementFromPoint(box.left + 80, y)?.closest<HTMLElement>("[data-row][data-col]");
    if (!hit) return null;
    const row = hit.dataset.row;
    const header = area.querySelector(`[data-row-header="${row}"]`);
    const cells = Array.from(area.querySelectorAll<HTMLElement>(`.ov-sheet-cell[data-row="${row}"]`))
      .sort((a, b) => Number(a.dataset.col) - Number(b.dataset.col))
      .map((cell) => `${cell.dataset.col}:${cell.textContent}`);
    return [header?.textContent ?? "", ...cells];
  }, where);
}

function scrollGridTo(page: Page, fraction: number, horizontal = 0) {
  return page.locator(".ov-sheet-area").evaluate(
    (area, [fraction, horizontal]) => {
      area.scrollTop = fraction * (area.scrollHeight - area.clientHeight);
      area.scrollLeft = horizontal * (area.scrollWidth - area.clientWidth);
    },
    [fraction, horizontal],
  );
}

/** Whether a row as `rowAt` gives it shows its own values in every drawn field. */
function showsOwnValues(row: string[] | null) {
  if (!row || row.length < 2) return false;
  const rowNumber = Number(row[0]);
  return row
    .slice(1)
    .every((field) => {
      const [column, text] = field.split(":");
      return text === String(valueAt(rowNumber, Number(column)));
    });
}

const drawnColumns = (row: string[] | null) => (row ?? []).slice(1).map((f) => Number(f.split(":")[0]));

test("a 100 000-row sheet draws only rows near the viewport and scrolls to the right rows", async ({
  page,
}, testInfo) => {
  test.setTimeout(180_000);
  const path = testInfo.outputPath("large.xlsx");
  writeFileSync(path, await numericWorkbook(ROWS, COLUMNS, valueAt));
  await openFile(page, "large.xlsx", path, 120_000);

  const top = await rowAt(page, "top");
  expect(top?.[0]).toBe("1");
  expect(showsOwnValues(top)).toBe(true);
  expect(drawnColumns(top)[0]).toBe(0);
  expect(await page.locator(".ov-sheet-cell").count()).toBeLessThan(200 * COLUMNS);

  // Every row under the viewport is drawn and shows its own values, wherever it is scrolled.
  for (const fraction of [0.5, 0.123, 1]) {
    await scrollGridTo(page, fraction);
    for (const where of ["top", "middle", "bottom"] as const) {
      await expect.poll(async () => showsOwnValues(await rowAt(page, where))).toBe(true);
    }
  }
  await expect.poll(async () => (await rowAt(page, "bottom"))?.[0]).toBe(String(ROWS));
  expect(showsOwnValues(await rowAt(page, "bottom"))).toBe(true);

  // Scrolled to the right end, the last column is drawn with its own values.
  await scrollGridTo(page, 0.5, 1);
  await expect
    .poll(async () => {
      const row = await rowAt(page, "middle");
      return showsOwnValues(row) && drawnColumns(row).includes(COLUMNS - 1);
    })
    .toBe(true);

  // An edit survives its row being scrolled away and drawn again.
  await scrollGridTo(page, 0.5);
  await expect.poll(() => rowAt(page, "middle")).not.toBeNull();
  const middle = (await rowAt(page, "middle"))!;
  const rowNumber = Number(middle[0]);
  expect(rowNumber).toBeGreaterThan(40_000);
  expect(rowNumber).toBeLessThan(60_000);
  await editCell(page, rowNumber - 1, 3, "已编辑");
  await scrollGridTo(page, 0);
  await expect.poll(async () => (await rowAt(page, "top"))?.[0]).toBe("1");
  await expect(gridCell(page, rowNumber - 1, 3)).toHaveCount(0);
  await scrollGridTo(page, 0.5);
  await expect(gridCell(page, rowNumber - 1, 3)).toHaveText("已编辑");
});
