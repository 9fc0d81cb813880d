import { readFileSync } from "node:fs";
import { expect, type Locator, type Page } from "@playwright/test";
import { PDFDocument, StandardFonts } from "pdf-lib";

// Helpers for driving the PDF view in the end-to-end tests.

const FIXTURES = new URL("../../../fixtures/pdf/", import.meta.url);

export function fixture(name: string): Buffer {
  return readFileSync(new URL(name, FIXTURES));
}

/** A document of `pages` A4 text pages, written by pdf-lib. */
export async function longDocument(pages: number): Promise<Buffer> {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  for (let n = 1; n <= pages; n++) {
    const page = doc.addPage([595, 842]);
    for (let line = 0; line < 40; line++) {
      page.drawText(`Page ${n}, line ${line + 1}: lorem ipsum dolor sit amet`, {
        x: 50,
        y: 790 - line * 18,
        size: 12,
        font,
      });
    }
  }
  return Buffer.from(await doc.save());
}

/** Collects page errors and console errors for the whole test. */
export function collectErrors(page: Page): string[] {
  const errors: string[] = [];
  page.on("pageerror", (e) => errors.push(e.message));
  page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
  return errors;
}

/** Opens a file the way a user does: "打开文件" and the file chooser. */
export async function openFile(page: Page, name: string, buffer: Buffer): Promise<void> {
  if (page.url() === "about:blank") await page.goto("/");
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "打开文件" }).first().click();
  await (await chooser).setFiles({ name, mimeType: "application/pdf", buffer });
  await expect(page.locator(".ov-pdf-view")).toBeVisible();
}

export async function waitLoaded(page: Page): Promise<void> {
  await expect(page.getByText("正在解析 PDF…")).toHaveCount(0, { timeout: 60_000 });
}

/** Opens a fixture and waits until every page is drawn. */
export async function openLoaded(page: Page, name: string, buffer = fixture(name)) {
  await openFile(page, name, buffer);
  await waitLoaded(page);
}

export const countText = (page: Page): Locator => page.locator(".ov-pdf-count");
export const pages = (page: Page): Locator => page.locator(".ov-pdf-stack > div");
export const canvasOf = (page: Page, index: number): Locator =>
  pages(page).nth(index).locator("canvas");
export const layerOf = (page: Page, index: number): Locator =>
  pages(page).nth(index).locator("div");
export const toolButton = (page: Page, title: "高亮" | "评论批注" | "自由绘制"): Locator =>
  page.locator(`.ov-pdf-toolbar button[title="${title}"]`);
export const exportButton = (page: Page): Locator =>
  page.locator(".ov-pdf-toolbar .btn.primary");

/** Scrolls the view so that height fraction `fy` of page `index` is mid-window. */
export async function scrollTo(page: Page, index: number, fy: number): Promise<void> {
  await layerOf(page, index).evaluate((layer, fy) => {
    const box = layer.getBoundingClientRect();
    const scroller = layer.closest(".ov-pdf-scroll")!;
    scroller.scrollTop += box.top + fy * box.height - window.innerHeight / 2;
  }, fy);
}

/** Window point of the page fraction (fx, fy) on page `index`, scrolled into view. */
export async function pointOn(page: Page, index: number, fx: number, fy: number) {
  await scrollTo(page, index, fy);
  const box = (await layerOf(page, index).boundingBox())!;
  return { x: box.x + fx * box.width, y: box.y + fy * box.height };
}

/** A mouse drag over page `index` between two page fractions, in a few steps. */
export async function drag(
  page: Page,
  index: number,
  from: [number, number],
  to: [number, number],
): Promise<void> {
  await scrollTo(page, index, (from[1] + to[1]) / 2);
  const box = (await layerOf(page, index).boundingBox())!;
  const a = { x: box.x + from[0] * box.width, y: box.y + from[1] * box.height };
  const b = { x: box.x + to[0] * box.width, y: box.y + to[1] * box.height };
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(b.x, b.y, { steps: 5 });
  await page.mouse.up();
}

/** The RGBA pixel of the raster of page `index` at raster fractions (fx, fy). */
export function pixelAt(page: Page, index: number, fx: number, fy: number): Promise<number[]> {
  return canvasOf(page, index).evaluate(
    (canvas: HTMLCanvasElement, [fx, fy]) => {
      const x = Math.floor(fx * canvas.width);
      const y = Math.floor(fy * canvas.height);
      return Array.from(canvas.getContext("2d")!.getImageData(x, y, 1, 1).data);
    },
    [fx, fy] as const,
  );
}

/** How many pixels of the raster of page `index` are far from white. */
export function inkedPixels(page: Page, index: number): Promise<number> {
  return canvasOf(page, index).evaluate((canvas: HTMLCanvasElement) => {
    const { data } = canvas.getContext("2d")!.getImageData(0, 0, canvas.width, canvas.height);
    let inked = 0;
    for (let i = 0; i < data.length; i += 4) {
      if (data[i] + data[i + 1] + data[i + 2] < 600) inked++;
    }
    return inked;
  });
}

/** True when each channel of `actual` is within `tolerance` of `expected`. */
export function near(actual: number[], expected: number[], tolerance = 3): boolean {
  return expected.every((v, i) => Math.abs(actual[i] - v) <= tolerance);
}
