import { expect, test } from "@playwright/test";
import {
  canvasOf,
  collectErrors,
  countText,
  drag,
  exportButton,
  longDocument,
  near,
  openFile,
  openLoaded,
  pages,
  pixelAt,
  scrollTo,
  toolButton,
} from "./pdfView";

// A4 at 1.6: rasters of 952 × 1347.
const WIDTH = 952;

test("pages far from view are held compactly and come back with their marks", async ({ page }) => {
  test.setTimeout(120_000);
  const errors = collectErrors(page);
  await openLoaded(page, "long.pdf", await longDocument(40));
  await expect(countText(page)).toHaveText("40 页 · 批注 0");

  await toolButton(page, "高亮").click();
  await drag(page, 0, [0.1, 0.1], [0.5, 0.3]);
  const marked = await pixelAt(page, 0, 0.3, 0.2);

  // Every page keeps its place in the stack; most rasters are let go.
  const heights = await pages(page).evaluateAll((all) => all.map((p) => p.clientHeight));
  expect(new Set(heights).size).toBe(1);
  expect(heights[0]).toBeGreaterThan(0);
  const widths = () =>
    page
      .locator(".ov-pdf-stack canvas")
      .evaluateAll((all) => all.map((c) => (c as HTMLCanvasElement).width));
  await expect.poll(async () => (await widths()).filter((w) => w === 0).length).toBeGreaterThan(30);

  // Scrolled to the end, the last page is whole and the first one parked.
  await scrollTo(page, 39, 0.5);
  await expect.poll(async () => (await widths())[39]).toBe(WIDTH);
  await expect.poll(async () => (await widths())[0]).toBe(0);

  // The export restores parked pages one by one, marks included.
  const download = page.waitForEvent("download");
  await exportButton(page).click();
  const saved = await download;
  const bytes = (await import("node:fs")).readFileSync((await saved.path())!);

  await scrollTo(page, 0, 0.2);
  await expect.poll(async () => (await widths())[0]).toBe(WIDTH);
  expect(await pixelAt(page, 0, 0.3, 0.2)).toEqual(marked);
  await expect(canvasOf(page, 0)).toHaveJSProperty("height", 1347);

  await openFile(page, "long_annotated.pdf", bytes);
  await expect(pages(page).first()).toBeVisible();
  expect(near(await pixelAt(page, 0, 0.3, 0.2), marked, 4)).toBe(true);
  expect(errors).toEqual([]);
});
