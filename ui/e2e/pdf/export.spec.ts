import { readFileSync } from "node:fs";
import { expect, test, type Page } from "@playwright/test";
import { PDFDict, PDFDocument, PDFName, PDFStream } from "pdf-lib";
import {
  canvasOf,
  countText,
  drag,
  exportButton,
  fixture,
  near,
  openLoaded,
  pages,
  pixelAt,
  scrollTo,
  toolButton,
} from "./pdfView";

test.use({ viewport: { width: 1280, height: 1100 } });

/** Presses the export button and returns the delivered file, or null after `wait` ms. */
async function exportPdf(page: Page, wait = 15_000) {
  const download = page.waitForEvent("download", { timeout: wait }).catch(() => null);
  await exportButton(page).click();
  const file = await download;
  if (!file) return null;
  return { name: file.suggestedFilename(), bytes: readFileSync((await file.path())!) };
}

/** Sizes of the images each page of the document draws. */
async function pagePictures(bytes: Buffer): Promise<number[][][]> {
  const doc = await PDFDocument.load(bytes);
  return doc.getPages().map((p) => {
    const xobjects = p.node.Resources()?.lookupMaybe(PDFName.of("XObject"), PDFDict);
    return (xobjects?.values() ?? []).map((ref) => {
      const image = (doc.context.lookup(ref) as PDFStream).dict;
      expect(image.get(PDFName.of("Subtype"))).toBe(PDFName.of("Image"));
      return [Number(image.get(PDFName.of("Width"))), Number(image.get(PDFName.of("Height")))];
    });
  });
}

for (const [name, saved] of [
  ["Report.PDF", "Report_annotated.pdf"],
  ["a.pdf.pdf", "a.pdf_annotated.pdf"],
]) {
  test(`${name} is saved as ${saved}`, async ({ page }) => {
    await openLoaded(page, name, fixture("two-pages.pdf"));
    expect((await exportPdf(page))?.name).toBe(saved);
  });
}

test("the annotated copy covers every drawn page with its picture, marks included", async ({
  page,
}) => {
  await openLoaded(page, "two-pages.pdf");
  await toolButton(page, "高亮").click();
  await drag(page, 0, [0.2, 0.2], [0.4, 0.5]);
  await expect(countText(page)).toHaveText("2 页 · 批注 1");
  const marked = await pixelAt(page, 0, 0.3, 0.35);
  const plain = await pixelAt(page, 1, 0.3, 0.35);

  // Record the button's captions while it works.
  await page.evaluate(() => {
    const captions: string[] = [];
    (window as unknown as { captions: string[] }).captions = captions;
    const button = document.querySelector(".ov-pdf-toolbar .btn.primary")!;
    new MutationObserver(() => captions.push(button.textContent!.trim())).observe(button, {
      subtree: true,
      childList: true,
      characterData: true,
    });
  });
  const saved = (await exportPdf(page))!;
  expect(saved.name).toBe("two-pages_annotated.pdf");
  await expect(exportButton(page)).toHaveText("保存批注 PDF");
  await expect(exportButton(page)).toBeEnabled();
  expect(await page.evaluate(() => (window as unknown as { captions: string[] }).captions)).toContain(
    "保存中…",
  );
  // The page without marks is covered by its picture as well, at raster size.
  expect(await pagePictures(saved.bytes)).toEqual([[[640, 800]], [[640, 800]]]);

  // Opened again, the pages show the pictures: the highlight is part of page one now.
  await openLoaded(page, saved.name, saved.bytes);
  await expect(countText(page)).toHaveText("2 页 · 批注 0");
  expect(near(await pixelAt(page, 0, 0.3, 0.35), marked, 4)).toBe(true);
  expect(near(await pixelAt(page, 1, 0.3, 0.35), plain, 4)).toBe(true);
});

test("an export the writer refuses delivers nothing and keeps the marks", async ({ page }) => {
  // Encrypted with an owner password only: it opens for viewing but cannot be rewritten.
  await openLoaded(page, "owner-locked.pdf");
  await toolButton(page, "高亮").click();
  await drag(page, 0, [0.2, 0.2], [0.4, 0.5]);
  expect(await exportPdf(page, 3000)).toBeNull();
  await expect(exportButton(page)).toHaveText("保存批注 PDF");
  await expect(exportButton(page)).toBeEnabled();
  await expect(countText(page)).toHaveText("2 页 · 批注 1");
});

/** Waits until page `index` holds its full raster (pages far from view are parked). */
async function livePage(page: Page, index: number) {
  await scrollTo(page, index, 0.5);
  await expect
    .poll(() => canvasOf(page, index).evaluate((c: HTMLCanvasElement) => c.width > 0))
    .toBe(true);
}

test("each exported page shows what the view showed, whatever its rotation and boxes", async ({
  page,
}) => {
  // /Rotate 0, 90, 180, 270; media boxes from (-99, -99); crop boxes, one reaching past
  // its media box; a page that leaves a transform behind; box and rotation inherited.
  await openLoaded(page, "rotated-boxes.pdf");
  const count = await pages(page).count();
  expect(count).toBe(8);
  for (let i = 0; i < count; i++) {
    await toolButton(page, "高亮").click();
    await drag(page, i, [0.1, 0.15], [0.45, 0.6]);
    await toolButton(page, "自由绘制").click();
    await drag(page, i, [0.55, 0.2], [0.9, 0.85]);
  }
  await expect(countText(page)).toHaveText(`${count} 页 · 批注 ${2 * count}`);

  // The view's rasters, marks included, kept in the page for the comparison below.
  await page.evaluate(() => ((window as unknown as { shown: ImageData[] }).shown = []));
  for (let i = 0; i < count; i++) {
    await livePage(page, i);
    await canvasOf(page, i).evaluate((c: HTMLCanvasElement, i) => {
      const shown = (window as unknown as { shown: ImageData[] }).shown;
      shown[i] = c.getContext("2d")!.getImageData(0, 0, c.width, c.height);
    }, i);
  }

  const saved = (await exportPdf(page))!;
  await openLoaded(page, saved.name, saved.bytes);
  await expect(countText(page)).toHaveText(`${count} 页 · 批注 0`);
  // Reopened, every page's raster is the one the view showed, pixel for pixel.
  const differences = [];
  for (let i = 0; i < count; i++) {
    await livePage(page, i);
    differences.push(
      await canvasOf(page, i).evaluate((c: HTMLCanvasElement, i) => {
        const before = (window as unknown as { shown: ImageData[] }).shown[i];
        const now = c.getContext("2d")!.getImageData(0, 0, c.width, c.height);
        const size = `${now.width}×${now.height}`;
        if (size !== `${before.width}×${before.height}`) return { page: i, size, off: -1 };
        let off = 0;
        for (let p = 0; p < now.data.length; p += 4) {
          for (let k = 0; k < 3; k++) {
            if (Math.abs(now.data[p + k] - before.data[p + k]) > 4) {
              off++;
              break;
            }
          }
        }
        return { page: i, size, off };
      }, i),
    );
  }
  const shown = await page.evaluate(() =>
    (window as unknown as { shown: ImageData[] }).shown.map((d, i) => ({
      page: i,
      size: `${d.width}×${d.height}`,
      off: 0,
    })),
  );
  expect(differences).toEqual(shown);
});
