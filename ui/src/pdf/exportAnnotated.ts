import { PDFDocument } from "pdf-lib";

/**
 * Covers each of the first `pageCount` pages of the document with its picture (PNG
 * bytes at raster size, stretched over the page's media box) and serialises the result.
 * Throws when the document cannot be loaded or lacks a page.
 */
export async function buildAnnotatedPdf(
  bytes: Uint8Array,
  pageCount: number,
  pagePng: (index: number) => Promise<Uint8Array>,
): Promise<Uint8Array> {
  const doc = await PDFDocument.load(bytes);
  for (let i = 0; i < pageCount; i++) {
    const picture = await doc.embedPng(await pagePng(i));
    const page = doc.getPage(i);
    const { width, height } = page.getSize();
    page.drawImage(picture, { x: 0, y: 0, width, height });
    // Compress the picture now rather than at saving, so only one page's pixels are
    // held decoded at a time.
    await picture.embed();
  }
  return doc.save();
}
