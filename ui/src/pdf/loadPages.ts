import type { RenderTask } from "pdfjs-dist";
import { openPdf, type OpenedPdf } from "./pdfRenderer";
import type { Matrix } from "./exportAnnotated";
import type { PageRasters } from "./pageRasters";

export const RENDER_SCALE = 1.6;

export interface LoadingHooks {
  /** The document opened with this many pages. */
  onPageCount(count: number): void;
  /** A page was drawn and appended; its input layer is ready for the tools. */
  onPageReady(layer: HTMLElement, index: number): void;
  /** Loading stopped on an error; pages drawn before stay. */
  onFailure(message: string): void;
  /** Loading ended, after success or failure. */
  onEnd(): void;
  /** Cursor for a new input layer. */
  cursor(): string;
}

export interface LoadingRun {
  /** From now on the run changes nothing visible and lets the renderer go. */
  cancel(): void;
}

/**
 * Opens a private copy of `bytes` and draws every page, one after another, into `stack`.
 * Nothing is touched once the run is cancelled.
 */
export function loadPages(
  bytes: Uint8Array,
  stack: HTMLElement,
  rasters: PageRasters,
  hooks: LoadingHooks,
): LoadingRun {
  let cancelled = false;
  let opened: OpenedPdf | null = null;
  let rendering: RenderTask | null = null;

  const run = async () => {
    try {
      opened = openPdf(bytes.slice());
      const doc = await opened.document;
      if (cancelled) return;
      hooks.onPageCount(doc.numPages);
      stack.replaceChildren();
      for (let k = 1; k <= doc.numPages; k++) {
        await rasters.keepPace();
        if (cancelled) return;
        const page = await doc.getPage(k);
        if (cancelled) return;
        const viewport = page.getViewport({ scale: RENDER_SCALE });
        const canvas = pageCanvas(viewport.width, viewport.height);
        rendering = page.render({ canvas, viewport });
        await rendering.promise;
        rendering = null;
        page.cleanup();
        if (cancelled) return;
        const { wrapper, layer } = pageWrapper(canvas, viewport.width, hooks.cursor());
        const size = { width: viewport.width, height: viewport.height };
        rasters.add(canvas, size, viewport.transform as Matrix, wrapper);
        stack.append(wrapper);
        hooks.onPageReady(layer, k - 1);
      }
    } catch (error) {
      if (!cancelled) hooks.onFailure(error instanceof Error ? error.message : String(error));
    } finally {
      if (!cancelled) hooks.onEnd();
      // Every page is a picture now; the renderer and its worker are no longer needed.
      opened?.release();
    }
  };
  void run();

  return {
    cancel() {
      cancelled = true;
      rendering?.cancel();
      opened?.release();
    },
  };
}

function pageCanvas(width: number, height: number): HTMLCanvasElement {
  const canvas = document.createElement("canvas");
  canvas.width = Math.floor(width);
  canvas.height = Math.floor(height);
  canvas.className = "ov-pdf-page";
  canvas.style.maxWidth = `${width}px`;
  // Keeps the displayed size while the raster is parked at 0×0.
  canvas.style.aspectRatio = `${canvas.width} / ${canvas.height}`;
  return canvas;
}

function pageWrapper(canvas: HTMLCanvasElement, width: number, cursor: string) {
  const wrapper = document.createElement("div");
  wrapper.className = "ov-pdf-page-wrapper";
  wrapper.style.maxWidth = `${width}px`;
  const layer = document.createElement("div");
  layer.className = "ov-pdf-input-layer";
  layer.style.cursor = cursor;
  wrapper.append(canvas, layer);
  return { wrapper, layer };
}
