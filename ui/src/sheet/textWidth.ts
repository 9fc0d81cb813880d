/**
 * Width in CSS pixels of a text in a CSS font, measured on a canvas shared by the grid; null
 * where the page cannot measure (no canvas).
 */
let context: CanvasRenderingContext2D | null | undefined;
let contextFont = "";
const cache = new Map<string, number>();
const CACHE_LIMIT = 5000;

export function textWidth(text: string, font: string): number | null {
  if (context === undefined) {
    try {
      context = document.createElement("canvas").getContext("2d");
    } catch {
      context = null;
    }
  }
  if (!context) return null;
  const key = `${font}\u0000${text}`;
  let width = cache.get(key);
  if (width === undefined) {
    // Setting a font parses it: skipped while consecutive texts share one.
    if (font !== contextFont) context.font = contextFont = font;
    width = context.measureText(text).width;
    if (cache.size >= CACHE_LIMIT) cache.clear();
    cache.set(key, width);
  }
  return width;
}
