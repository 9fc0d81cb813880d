import { expect, test } from "@playwright/test";
import { editor, fixture, openWordFile } from "./wordView";

test.describe("page layout of a converted document", () => {
  test.beforeEach(async ({ page }) => {
    await page.setViewportSize({ width: 1200, height: 800 });
    await openWordFile(page, "layout.docx", fixture("layout.docx"));
  });

  test("runs of spaces show as the document has them, as they are saved", async ({ page }) => {
    const line = editor(page).locator("p").first();
    expect(await line.textContent()).toBe("姓名：    张三    电话：  123");
    expect(await line.innerText()).toBe(await line.textContent());
  });

  test("a table wider than the page wraps its cells inside the page", async ({ page }) => {
    const table = editor(page).locator("table");
    await expect(table.locator("td")).toHaveCount(28);
    const [pageBox, tableBox] = await Promise.all([editor(page).boundingBox(), table.boundingBox()]);
    expect(tableBox!.x + tableBox!.width).toBeLessThanOrEqual(pageBox!.x + pageBox!.width);
  });
});
