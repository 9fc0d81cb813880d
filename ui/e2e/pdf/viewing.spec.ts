import { expect, test } from "@playwright/test";
import {
  canvasOf,
  collectErrors,
  countText,
  drag,
  fixture,
  inkedPixels,
  layerOf,
  near,
  openFile,
  openLoaded,
  pages,
  pixelAt,
  toolButton,
  waitLoaded,
} from "./pdfView";

test("pages are drawn in order at scale 1.6, whatever their box and rotation", async ({ page }) => {
  const errors = collectErrors(page);
  await openLoaded(page, "geometry.pdf");
  await expect(countText(page)).toHaveText("4 页 · 批注 0");
  await expect(pages(page)).toHaveCount(4);

  const rasters = await page.locator(".ov-pdf-stack canvas").evaluateAll((all) =>
    all.map((c) => {
      const canvas = c as HTMLCanvasElement;
      return [canvas.width, canvas.height, canvas.style.maxWidth];
    }),
  );
  expect(rasters).toEqual([
    [640, 480, "640px"], // 400 × 300 pt
    [80, 160, "80.8px"], // 50.5 × 100 pt: cut to whole pixels, the width limit is exact
    [160, 320, "160px"], // 200 × 100 pt turned a quarter: upright
    [320, 480, "320px"], // media box [100 200 300 500]
  ]);

  // Each input layer covers exactly its page image; consecutive pages are 16 px apart.
  const boxes = [];
  for (let i = 0; i < 4; i++) {
    const image = (await canvasOf(page, i).boundingBox())!;
    expect(await layerOf(page, i).boundingBox()).toEqual(image);
    boxes.push(image);
  }
  for (let i = 1; i < 4; i++) {
    expect(boxes[i].y - (boxes[i - 1].y + boxes[i - 1].height)).toBeCloseTo(16, 0);
  }
  expect(boxes[1].width).toBeCloseTo(80.8, 1);
  await expect(layerOf(page, 0)).toHaveCSS("cursor", "default");
  expect(errors).toEqual([]);
});

test("a window narrower than the page shrinks the image and its layer alike", async ({ page }) => {
  await page.setViewportSize({ width: 560, height: 700 });
  await openLoaded(page, "geometry.pdf");
  const image = (await canvasOf(page, 0).boundingBox())!;
  expect(image.width).toBeLessThan(640);
  expect(image.height / image.width).toBeCloseTo(480 / 640, 2);
  expect(await layerOf(page, 0).boundingBox()).toEqual(image);
});

test("the count shows 0 pages before opening and the full count before all pages are drawn", async ({
  page,
}) => {
  const long = fixture("two-pages.pdf");
  await page.goto("/");
  // Record every count text and how many pages were on screen when it appeared.
  await page.evaluate(() => {
    const seen: string[] = [];
    (window as unknown as { seenCounts: string[] }).seenCounts = seen;
    new MutationObserver(() => {
      const text = document.querySelector(".ov-pdf-count")?.textContent ?? "";
      const drawn = document.querySelectorAll(".ov-pdf-stack canvas").length;
      const entry = `${text}|${drawn}`;
      if (text && seen[seen.length - 1] !== entry) seen.push(entry);
    }).observe(document.body, { subtree: true, childList: true, characterData: true });
  });
  await openFile(page, "two.pdf", long);
  await waitLoaded(page);
  const seen = await page.evaluate(() => (window as unknown as { seenCounts: string[] }).seenCounts);
  expect(seen[0]).toBe("0 页 · 批注 0|0");
  expect(seen).toContain("2 页 · 批注 0|0");
  expect(seen[seen.length - 1]).toBe("2 页 · 批注 0|2");
});

test("a document without pages ends with an empty stack and no failure", async ({ page }) => {
  await openLoaded(page, "zero-pages.pdf");
  await expect(countText(page)).toHaveText("0 页 · 批注 0");
  await expect(pages(page)).toHaveCount(0);
  await expect(page.locator(".ov-pdf-notice")).toHaveCount(0);
});

for (const { name, message } of [
  { name: "password.pdf", message: /^解析失败：.*password.*（加密或损坏的 PDF 暂不支持）$/i },
  { name: "damaged.pdf", message: /^解析失败：.+（加密或损坏的 PDF 暂不支持）$/ },
]) {
  test(`${name} ends with the failure notice`, async ({ page }) => {
    await openLoaded(page, name);
    await expect(page.locator(".ov-pdf-notice.failure")).toHaveText(message);
    await expect(countText(page)).toHaveText("0 页 · 批注 0");
    await expect(page.getByRole("textbox")).toHaveCount(0); // no password prompt
  });
}

test("Chinese text without an embedded font, JPEG 2000 and JBIG2 images are drawn", async ({
  page,
}) => {
  const errors = collectErrors(page);
  await openLoaded(page, "cjk-no-embedded-font.pdf");
  // Four 48 pt characters: thousands of dark pixels; a blank page has none.
  expect(await inkedPixels(page, 0)).toBeGreaterThan(2000);

  await openLoaded(page, "jpx-scan.pdf");
  // The image fills the page with a dark-to-orange gradient.
  const total = 320 * 240;
  expect(await inkedPixels(page, 0)).toBeGreaterThan(total * 0.5);

  // A two-level image: the left half black, then white, a black bar, white again.
  await openLoaded(page, "jbig2-scan.pdf");
  expect(await inkedPixels(page, 0)).toBeCloseTo((total * 2) / 3, -2);
  for (const [fx, value] of [
    [0.25, 0],
    [0.56, 255],
    [0.75, 0],
    [0.95, 255],
  ]) {
    expect(near(await pixelAt(page, 0, fx, 0.5), [value, value, value]), `at ${fx}`).toBe(true);
  }
  expect(errors).toEqual([]);
});

test("CMYK colours go through the colour profile, not the fallback formula", async ({ page }) => {
  const errors = collectErrors(page);
  await openLoaded(page, "cmyk-fill.pdf");
  // Pure yellow: the profile gives no blue at all, the formula about 61.
  const colour = await pixelAt(page, 0, 0.5, 0.5);
  expect(near(colour, [255, 241, 0, 255], 4), String(colour)).toBe(true);
  expect(errors).toEqual([]);
});

test("a page that cannot be drawn stops loading; the pages before it stay usable", async ({
  page,
}) => {
  await openLoaded(page, "broken-second-page.pdf");
  await expect(page.locator(".ov-pdf-notice.failure")).toHaveText(
    /^解析失败：.+（加密或损坏的 PDF 暂不支持）$/,
  );
  await expect(countText(page)).toHaveText("2 页 · 批注 0");
  await expect(pages(page)).toHaveCount(1);
  await toolButton(page, "高亮").click();
  await drag(page, 0, [0.1, 0.1], [0.5, 0.5]);
  await expect(countText(page)).toHaveText("2 页 · 批注 1");
});
