import {
  PDFDocument,
  concatTransformationMatrix,
  drawObject,
  popGraphicsState,
  pushGraphicsState,
} from "pdf-lib";

/**
 * A 2-D affine matrix [a, b, c, d, e, f] in the PDF order:
 * x' = a·x + c·y + e, y' = b·x + d·y + f.
 */
export type Matrix = [number, number, number, number, number, number];

/** A drawn page as the export needs it. */
export interface PagePicture {
  /** The page's raster (image and marks) as PNG bytes. */
  png: Uint8Array;
  /** The viewport's exact size in raster pixels; the raster is these cut to whole pixels. */
  width: number;
  height: number;
  /** The renderer's transform from the page's user space to raster pixels. */
  transform: Matrix;
}

/**
 * Covers each of the first `pageCount` pages of the document with its picture and
 * serialises the result. Throws when the document cannot be loaded or lacks a page.
 */
export async function buildAnnotatedPdf(
  bytes: Uint8Array,
  pageCount: number,
  pagePicture: (index: number) => Promise<PagePicture>,
): Promise<Uint8Array> {
  const doc = await PDFDocument.load(bytes);
  for (let i = 0; i < pageCount; i++) {
    const picture = await pagePicture(i);
    const image = await doc.embedPng(picture.png);
    const page = doc.getPage(i);
    // Registering the image first also wraps the page's own content in q/Q, so a
    // transform it leaves behind cannot move the picture.
    const name = page.node.newXObject("Image", image.ref);
    // The raster is the viewport cut to whole pixels. Stretched over the whole viewport
    // the picture covers the visible box; drawn again pixel for pixel on top, it gives
    // back the view's raster exactly, with the stretched copy showing only in the strip
    // of less than a pixel that the raster leaves out.
    const placements = [pictureMatrix(picture.transform, picture.width, picture.height)];
    if (image.width !== picture.width || image.height !== picture.height) {
      placements.push(pictureMatrix(picture.transform, image.width, image.height));
    }
    for (const matrix of placements) {
      page.pushOperators(
        pushGraphicsState(),
        concatTransformationMatrix(...matrix),
        drawObject(name),
        popGraphicsState(),
      );
    }
    // Compress the picture now rather than at saving, so only one page's pixels are
    // held decoded at a time.
    await image.embed();
  }
  return doc.save();
}

/**
 * Where an image's unit square goes in the page's user space so that it fills the
 * raster rectangle of `width` × `height` pixels from the top-left corner of the page as
 * the renderer drew it. Mapped back through the renderer's transform, a picture of the
 * whole viewport lies over the visible box with the rotation undone; the page keeps its
 * own /Rotate, which turns the picture upright again when the copy is shown.
 */
export function pictureMatrix(transform: Matrix, width: number, height: number): Matrix {
  // The image's top edge (v = 1) is the raster's first row.
  const toRaster: Matrix = [width, 0, 0, -height, 0, height];
  return compose(toRaster, invert(transform));
}

/** The matrix that applies `first`, then `second`. */
function compose(first: Matrix, second: Matrix): Matrix {
  const [a, b, c, d, e, f] = first;
  const [A, B, C, D, E, F] = second;
  return [
    A * a + C * b,
    B * a + D * b,
    A * c + C * d,
    B * c + D * d,
    A * e + C * f + E,
    B * e + D * f + F,
  ];
}

function invert([a, b, c, d, e, f]: Matrix): Matrix {
  const det = a * d - b * c;
  if (!det || !Number.isFinite(det)) throw new Error("page transform cannot be inverted");
  return [d / det, -b / det, -c / det, a / det, (c * f - d * e) / det, (b * e - a * f) / det];
}
