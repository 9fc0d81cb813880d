import { expect, test } from "@playwright/test";
import { fixture, gridCell, openFile } from "./workbook";

// LibreOffice's workbook: A1:D1 turned text, E1 both diagonals, A2 shrinking text, B2 and C2
// numbers too wide for their columns, C3 a long centred text and D4 a long right-aligned one.
for (const name of ["drawing.xlsx", "drawing.xls"]) {
  test(`${name}: turned text, diagonals, shrinking, ### and text running on both ways`, async ({
    page,
  }) => {
    await openFile(page, name, fixture(name));
    const turned = (col: number) => gridCell(page, 0, col).locator("span");
    await expect(turned(0)).toHaveCSS("transform", /^matrix\([^,]+, -1, 1,/); // 90° up
    await expect(turned(2)).toHaveCSS("transform", /matrix\(0\.866\d*, 0\.5, -0\.5, 0\.866/); // 30° down
    await expect(turned(3)).toHaveCSS("writing-mode", "vertical-rl");
    const diagonals = await gridCell(page, 0, 4).evaluate((e) => getComputedStyle(e).backgroundImage);
    expect(diagonals.match(/linear-gradient/g)).toHaveLength(2);

    const shrunk = parseFloat(await gridCell(page, 1, 0).evaluate((e) => getComputedStyle(e).fontSize));
    expect(shrunk).toBeLessThan(10);
    await expect(gridCell(page, 1, 1)).toHaveText(/^#{3,}$/);
    const pi = (await gridCell(page, 1, 2).textContent())!;
    expect(pi).toMatch(/^3\.1\d*$/);
    expect(pi.length).toBeLessThan("3.14159265358979".length);

    // The column's own box, from its letter above the grid.
    const column = async (col: number) =>
      (await page.locator(`[data-col-header="${col}"]`).boundingBox())!;
    const centred = (await gridCell(page, 2, 2).boundingBox())!;
    const c = await column(2);
    expect(centred.x).toBeLessThan(c.x - 5);
    expect(centred.x + centred.width).toBeGreaterThan(c.x + c.width + 5);
    expect(centred.x + centred.width / 2).toBeCloseTo(c.x + c.width / 2, 0);
    const right = (await gridCell(page, 3, 3).boundingBox())!;
    const d = await column(3);
    expect(right.x).toBeLessThan(d.x - 5);
    expect(right.x + right.width).toBeCloseTo(d.x + d.width, 0);
  });
}
