import { drawAnnotation, type Annotation, type PageSize } from "./annotations";
import type { Matrix, PagePicture } from "./exportAnnotated";
import { PageEncoder } from "./pageEncoder";

/** A drawn page as the marking tools see it. */
export interface PageEntry {
  canvas: HTMLCanvasElement;
  viewport: PageSize;
}

interface PageSlot extends PageEntry {
  /** The renderer's transform from the page's user space to raster pixels. */
  transform: Matrix;
  wrapper: HTMLElement;
  /** The page image as the renderer drew it, kept while the page is live. */
  pristine: ImageBitmap | null;
  /** The same image losslessly encoded (WebP or PNG); what a parked page keeps. */
  compact: Blob | null;
  encoded: Promise<void>;
  /** The marks last painted on the page, painted again when it comes back. */
  painted: Annotation[];
  near: boolean;
  parked: boolean;
  restoring: boolean;
}

/** How far outside the scroll area a page still counts as near (fractions of its height). */
const NEAR_MARGIN = "200% 0px 200% 0px";

/**
 * The drawn pages of one view. A full raster per page would grow memory with the page
 * count, so pages far from view are parked: the raster shrinks to 0×0 (the page keeps
 * its displayed size through its aspect ratio) and only the losslessly encoded page
 * image is kept. Coming near again restores the image and the marks painted before.
 */
export class PageRasters {
  private readonly slots: PageSlot[] = [];
  private readonly byWrapper = new Map<Element, PageSlot>();
  private readonly encoder = new PageEncoder();
  private readonly observer: IntersectionObserver;
  private disposed = false;

  constructor(scrollArea: HTMLElement) {
    this.observer = new IntersectionObserver(
      (records) => {
        for (const record of records) {
          const slot = this.byWrapper.get(record.target);
          if (!slot) continue;
          slot.near = record.isIntersecting;
          this.settle(slot);
        }
      },
      { root: scrollArea, rootMargin: NEAR_MARGIN },
    );
  }

  get length(): number {
    return this.slots.length;
  }

  entry(index: number): PageEntry | undefined {
    const slot = this.slots[index];
    return slot && { canvas: slot.canvas, viewport: slot.viewport };
  }

  /**
   * Takes over a freshly rendered page: keeps a copy of its image for repaints (taken
   * at once, so the page may be shown and marked right away) and encodes it.
   */
  add(canvas: HTMLCanvasElement, viewport: PageSize, transform: Matrix, wrapper: HTMLElement): void {
    const slot: PageSlot = {
      canvas,
      viewport,
      transform,
      wrapper,
      pristine: null,
      compact: null,
      encoded: Promise.resolve(),
      painted: [],
      near: true,
      parked: false,
      restoring: false,
    };
    slot.encoded = createImageBitmap(canvas)
      .then((pristine) => {
        if (this.disposed) {
          pristine.close();
          return Promise.reject(new Error("view closed"));
        }
        slot.pristine = pristine;
        // Marks made before the copy was ready are painted now.
        if (slot.painted.length) this.repaint(this.slots.indexOf(slot), slot.painted);
        return createImageBitmap(pristine);
      })
      .then((copy) => this.encoder.encode(copy))
      .then(
        (compact) => {
          slot.compact = compact;
          this.settle(slot);
        },
        // Without its compact form the page simply stays live.
        () => undefined,
      );
    this.slots.push(slot);
    this.byWrapper.set(wrapper, slot);
    this.observer.observe(wrapper);
  }

  /** Waits until at most `ahead` pages are still being encoded, so encoding keeps pace. */
  async keepPace(ahead = 1): Promise<void> {
    const index = this.slots.length - 1 - ahead;
    if (index >= 0) await this.slots[index].encoded;
  }

  /** Shows the page image as drawn, then `marks` in order, then an optional preview. */
  repaint(index: number, marks: Annotation[], preview?: Annotation): void {
    const slot = this.slots[index];
    if (!slot) return;
    slot.painted = marks;
    if (slot.parked || !slot.pristine) return;
    const ctx = slot.canvas.getContext("2d")!;
    paint(ctx, slot.pristine, slot.viewport, preview ? [...marks, preview] : marks);
  }

  /** The page as it looks now (image and painted marks) for the export. */
  async picture(index: number): Promise<PagePicture> {
    const slot = this.slots[index];
    if (!slot) throw new Error(`page ${index + 1} is not drawn`);
    const png = await this.encodePng(index);
    return { png, width: slot.viewport.width, height: slot.viewport.height, transform: slot.transform };
  }

  /** PNG of the page as it looks now (image and painted marks), at full raster size. */
  private async encodePng(index: number): Promise<Uint8Array> {
    const slot = this.slots[index];
    if (!slot) throw new Error(`page ${index + 1} is not drawn`);
    if (!slot.parked) return blobBytes(await canvasPng(slot.canvas));
    const compact = slot.compact!;
    if (slot.painted.length === 0 && compact.type === "image/png") return blobBytes(compact);
    // Restore into a scratch surface, encode, and let it go at once.
    const image = await createImageBitmap(compact);
    const scratch = document.createElement("canvas");
    try {
      scratch.width = image.width;
      scratch.height = image.height;
      paint(scratch.getContext("2d")!, image, slot.viewport, slot.painted);
      return blobBytes(await canvasPng(scratch));
    } finally {
      image.close();
      scratch.width = scratch.height = 0;
    }
  }

  dispose(): void {
    this.disposed = true;
    this.observer.disconnect();
    this.encoder.dispose();
    for (const slot of this.slots) slot.pristine?.close();
    this.slots.length = 0;
    this.byWrapper.clear();
  }

  private settle(slot: PageSlot): void {
    if (this.disposed) return;
    if (!slot.near && !slot.parked && slot.compact) this.park(slot);
    else if (slot.near && slot.parked && !slot.restoring) void this.restore(slot);
  }

  private park(slot: PageSlot): void {
    slot.pristine?.close();
    slot.pristine = null;
    slot.canvas.width = 0;
    slot.canvas.height = 0;
    slot.parked = true;
  }

  private async restore(slot: PageSlot): Promise<void> {
    slot.restoring = true;
    let image: ImageBitmap;
    try {
      image = await createImageBitmap(slot.compact!);
    } finally {
      slot.restoring = false;
    }
    if (this.disposed || !slot.near) {
      image.close();
      if (!this.disposed) this.settle(slot);
      return;
    }
    slot.canvas.width = image.width;
    slot.canvas.height = image.height;
    slot.pristine = image;
    slot.parked = false;
    paint(slot.canvas.getContext("2d")!, image, slot.viewport, slot.painted);
  }
}

function paint(
  ctx: CanvasRenderingContext2D,
  image: ImageBitmap,
  size: PageSize,
  marks: Annotation[],
): void {
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, ctx.canvas.width, ctx.canvas.height);
  ctx.drawImage(image, 0, 0);
  for (const mark of marks) drawAnnotation(ctx, size, mark);
}

function canvasPng(canvas: HTMLCanvasElement): Promise<Blob> {
  return new Promise((resolve, reject) =>
    canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error("PNG encoding failed"))), "image/png"),
  );
}

async function blobBytes(blob: Blob): Promise<Uint8Array> {
  return new Uint8Array(await blob.arrayBuffer());
}
