import { expect, test, type Page } from "@playwright/test";
import {
  canvasOf,
  collectErrors,
  countText,
  drag,
  layerOf,
  near,
  openFile,
  openLoaded,
  pages,
  pixelAt,
  pointOn,
  scrollTo,
  toolButton,
} from "./pdfView";

/** Window point of a page fraction without scrolling. */
async function pointAt(page: Page, index: number, fx: number, fy: number) {
  const box = (await layerOf(page, index).boundingBox())!;
  return { x: box.x + fx * box.width, y: box.y + fy * box.height };
}

// Pages of two-pages.pdf are 400 × 500 pt: rasters of 640 × 800, fully on screen.
test.use({ viewport: { width: 1280, height: 1100 } });

const YELLOW = [0xff, 0xe0, 0x66];
const RED = [0xff, 0x3b, 0x30];
const PIN_BLUE = [0x2e, 0x5b, 0xf0];

/** 40 % of `color` over `under`, as a highlight paints it. */
const overlaid = (under: number[], color = YELLOW) => color.map((c, i) => 0.4 * c + 0.6 * under[i]);

const snapshot = (page: Page, index: number) =>
  canvasOf(page, index).evaluate((c: HTMLCanvasElement) => c.toDataURL());

async function expectNoActiveTool(page: Page) {
  await expect(page.locator(".ov-pdf-toolbar .icon-btn.active")).toHaveCount(0);
  await expect(layerOf(page, 0)).toHaveCSS("cursor", "default");
}

test("a highlight is committed once, in either drag direction, and never darkens", async ({
  page,
}) => {
  const errors = collectErrors(page);
  await openLoaded(page, "two-pages.pdf");
  const under = await pixelAt(page, 0, 0.21, 0.35);

  await toolButton(page, "高亮").click();
  await expect(toolButton(page, "高亮")).toHaveClass(/active/);
  await expect(layerOf(page, 0)).toHaveCSS("cursor", "crosshair");
  // Dragged from lower right to upper left.
  await drag(page, 0, [0.22, 0.5], [0.2, 0.2]);
  await expect(countText(page)).toHaveText("2 页 · 批注 1");
  await expectNoActiveTool(page);
  const once = await pixelAt(page, 0, 0.21, 0.35);
  expect(near(once, overlaid(under))).toBe(true);
  // Outside the box nothing changed.
  expect(near(await pixelAt(page, 0, 0.25, 0.35), [255, 255, 255])).toBe(true);

  // More repaints of the page: strokes drawn elsewhere on it.
  for (let i = 0; i < 3; i++) {
    await toolButton(page, "自由绘制").click();
    await drag(page, 0, [0.5, 0.7 + i * 0.02], [0.8, 0.7 + i * 0.02]);
  }
  await expect(countText(page)).toHaveText("2 页 · 批注 4");
  expect(await pixelAt(page, 0, 0.21, 0.35)).toEqual(once);

  // A second, overlapping highlight is denser only where the two overlap.
  await toolButton(page, "高亮").click();
  await drag(page, 0, [0.21, 0.3], [0.3, 0.4]);
  expect(near(await pixelAt(page, 0, 0.215, 0.35), overlaid(once))).toBe(true);
  expect(near(await pixelAt(page, 0, 0.21, 0.25), once)).toBe(true);
  expect(errors).toEqual([]);
});

test("a highlight thinner than 0.01 of the page leaves no trace", async ({ page }) => {
  await openLoaded(page, "two-pages.pdf");
  const before = await snapshot(page, 0);
  await toolButton(page, "高亮").click();
  await drag(page, 0, [0.2, 0.2], [0.205, 0.5]);
  await expect(countText(page)).toHaveText("2 页 · 批注 0");
  await expectNoActiveTool(page);
  expect(await snapshot(page, 0)).toBe(before);

  await toolButton(page, "高亮").click();
  await drag(page, 0, [0.2, 0.2], [0.22, 0.5]);
  await expect(countText(page)).toHaveText("2 页 · 批注 1");
});

test("strokes: a click commits an invisible one-point stroke, a drag draws a red line", async ({
  page,
}) => {
  await openLoaded(page, "two-pages.pdf");
  const before = await snapshot(page, 1);
  await toolButton(page, "自由绘制").click();
  const at = await pointOn(page, 1, 0.5, 0.5);
  await page.mouse.click(at.x, at.y);
  await expect(countText(page)).toHaveText("2 页 · 批注 1");
  await expectNoActiveTool(page);
  expect(await snapshot(page, 1)).toBe(before);

  await toolButton(page, "自由绘制").click();
  await drag(page, 1, [0.1, 0.95], [0.9, 0.95]);
  await expect(countText(page)).toHaveText("2 页 · 批注 2");
  const column = await canvasOf(page, 1).evaluate((c: HTMLCanvasElement) =>
    Array.from(c.getContext("2d")!.getImageData(320, 745, 1, 30).data),
  );
  const reddest = Array.from({ length: 30 }, (_, i) => column.slice(i * 4, i * 4 + 3)).sort(
    (a, b) => a[1] - b[1],
  )[0];
  expect(near(reddest, RED, 40)).toBe(true);
  // The other page is untouched.
  expect(near(await pixelAt(page, 0, 0.5, 0.95), [255, 255, 255])).toBe(true);
});

test("a release over another page does not end a drag", async ({ page }) => {
  await openLoaded(page, "two-pages.pdf");
  await toolButton(page, "高亮").click();
  await scrollTo(page, 1, 0);
  const a = await pointAt(page, 0, 0.6, 0.9);
  const b = await pointAt(page, 1, 0.7, 0.1);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(b.x, b.y, { steps: 5 });
  await page.mouse.up();
  await expect(countText(page)).toHaveText("2 页 · 批注 0");
  await expect(toolButton(page, "高亮")).toHaveClass(/active/);
  // Released back over the drag's page, it completes there.
  const c = await pointAt(page, 0, 0.7, 0.95);
  await page.mouse.move(c.x, c.y, { steps: 3 });
  await page.mouse.down();
  await page.mouse.up();
  await expect(countText(page)).toHaveText("2 页 · 批注 0");
  await expectNoActiveTool(page);
});

test("comments: pinned through the note prompt, blank text refused, trimmed text kept", async ({
  page,
}) => {
  await openLoaded(page, "two-pages.pdf");
  const prompt = page.getByPlaceholder("批注内容（Enter 确定）");

  await toolButton(page, "评论批注").click();
  const first = await pointOn(page, 0, 0.5, 0.1);
  await page.mouse.click(first.x, first.y);
  await expect(prompt).toBeVisible();
  await expectNoActiveTool(page);
  await prompt.fill("   ");
  await prompt.press("Enter");
  await expect(prompt).toBeVisible();
  await expect(countText(page)).toHaveText("2 页 · 批注 0");

  // A second press moves the prompt and keeps what was typed.
  await prompt.fill("  请核对  ");
  await toolButton(page, "评论批注").click();
  const second = await pointOn(page, 1, 0.3, 0.95);
  await page.mouse.click(second.x, second.y);
  await expect(prompt).toHaveValue("  请核对  ");
  await prompt.press("Enter");
  await expect(prompt).toHaveCount(0);
  await expect(countText(page)).toHaveText("2 页 · 批注 1");
  // The pin sits on the second page, beside its "!".
  expect(near(await pixelAt(page, 1, 0.3 + 4 / 640, 0.95), PIN_BLUE, 30)).toBe(true);
  expect(near(await pixelAt(page, 0, 0.5 + 4 / 640, 0.1), [255, 255, 255])).toBe(true);

  // Cancelling commits nothing.
  await toolButton(page, "评论批注").click();
  await page.mouse.click(first.x, first.y);
  await prompt.fill("丢弃");
  await prompt.press("Escape");
  await expect(prompt).toHaveCount(0);
  await expect(countText(page)).toHaveText("2 页 · 批注 1");
});

test("switching to another tab and back shows the document again without marks", async ({
  page,
}) => {
  await openLoaded(page, "two-pages.pdf");
  const clean = await pixelAt(page, 0, 0.21, 0.35);
  await toolButton(page, "高亮").click();
  await drag(page, 0, [0.2, 0.2], [0.3, 0.5]);
  await expect(countText(page)).toHaveText("2 页 · 批注 1");

  await openLoaded(page, "geometry.pdf");
  await page.locator(".ov-tab", { hasText: "two-pages.pdf" }).click();
  await expect(pages(page)).toHaveCount(2);
  await expect(countText(page)).toHaveText("2 页 · 批注 0");
  expect(await pixelAt(page, 0, 0.21, 0.35)).toEqual(clean);
});

test("leaving a tab while its document loads, and coming back, starts afresh", async ({ page }) => {
  const errors = collectErrors(page);
  const { longDocument } = await import("./pdfView");
  await openFile(page, "long.pdf", await longDocument(300));
  await expect(countText(page)).toHaveText("300 页 · 批注 0");
  await expect(pages(page).first()).toBeVisible();
  await expect(page.getByText("正在解析 PDF…")).toBeVisible();
  // Drawn pages can be marked while later ones load, right under the loading notice.
  await toolButton(page, "高亮").click();
  await drag(page, 0, [0.1, 0.01], [0.5, 0.1]);
  await expect(countText(page)).toHaveText("300 页 · 批注 1");
  await expect(page.getByText("正在解析 PDF…")).toBeVisible();

  await openLoaded(page, "geometry.pdf");
  await page.waitForTimeout(1000); // the discarded run would be drawing meanwhile
  await expect(pages(page)).toHaveCount(4);
  await expect(countText(page)).toHaveText("4 页 · 批注 0");

  await page.locator(".ov-tab", { hasText: "long.pdf" }).click();
  await expect(countText(page)).toHaveText("300 页 · 批注 0");
  await expect(page.getByText("正在解析 PDF…")).toBeVisible();
  await expect(pages(page).first()).toBeVisible();
  expect(await pages(page).count()).toBeLessThan(300);
  expect(errors).toEqual([]);
});
