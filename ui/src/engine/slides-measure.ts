// The page's side of slide text measurement: the engine asks this function for the width
// of a text in a CSS font (see engine/wasm/page_text_measurer.h). One canvas serves the
// whole page; the engine keeps the widths in its own cache, so it asks about once per
// distinct character and size.
import type { EngineModule } from "./bridge";

type Context2D = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

let surface: Context2D | null | undefined;

function measuringSurface(): Context2D | null {
  if (surface === undefined) {
    try {
      surface =
        typeof OffscreenCanvas !== "undefined"
          ? new OffscreenCanvas(1, 1).getContext("2d")
          : document.createElement("canvas").getContext("2d");
    } catch {
      surface = null;
    }
  }
  return surface ?? null;
}

/** Width of `text` in CSS pixels with `font` set on the canvas, or -1 without a canvas. */
export function measureTextWidth(font: string, text: string): number {
  const context = measuringSurface();
  if (!context) return -1;
  try {
    if (context.font !== font) context.font = font;
    return context.measureText(text).width;
  } catch {
    return -1;
  }
}

interface MeasurerExports extends EngineModule {
  slidesSetTextMeasurer(measure: (font: string, text: string) => number): void;
}

/** Lets the engine fit slide text with the page's canvas instead of its width estimate. */
export function registerTextMeasurer(module: EngineModule): void {
  (module as MeasurerExports).slidesSetTextMeasurer(measureTextWidth);
}
