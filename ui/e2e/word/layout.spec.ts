import { expect, test } from "@playwright/test";
import { editor, fixture, openWordFile } from "./wordView";

test("a table wider than the page wraps its cells inside the page", async ({ page }) => {
  await page.setViewportSize({ width: 1200, height: 800 });
  await openWordFile(page, "wide-table.docx", fixture("wide-table.docx"));
  const table = editor(page).locator("table");
  await expect(table.locator("td")).toHaveCount(28);
  const [pageBox, tableBox] = await Promise.all([editor(page).boundingBox(), table.boundingBox()]);
  expect(tableBox!.x + tableBox!.width).toBeLessThanOrEqual(pageBox!.x + pageBox!.width);
});
