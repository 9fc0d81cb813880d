import type { BorderSide } from "../engine/sheetView";

/**
 * The hatchings of workbook pattern fills as 4 × 4 pixel tiles, row by row ("1" is drawn in
 * the pattern's colour, "0" shows the background).
 */
const TILES: Record<string, string> = {
  gray0625: "1000000000000000",
  gray125: "1000000000100000",
  lightGray: "1000001010000010",
  mediumGray: "1010010110100101",
  darkGray: "0111110101111101",
  darkHorizontal: "1111111100000000",
  lightHorizontal: "1111000000000000",
  darkVertical: "1100110011001100",
  lightVertical: "1000100010001000",
  darkDown: "1100011000111001",
  lightDown: "1000010000100001",
  darkUp: "0011011011001001",
  lightUp: "0001001001001000",
  darkGrid: "1100110000110011",
  darkTrellis: "1111011011111001",
  lightGrid: "1111100010001000",
  lightTrellis: "1001011001101001",
};

const HEX_COLOR = /^#[0-9A-Fa-f]{6}$/;

/**
 * A CSS image that tiles a pattern fill in `color` (the cell's background colour shows
 * through), or null for an unknown pattern or a colour that is not #RRGGBB.
 */
export function patternImage(pattern: string, color: string): string | null {
  const tile = TILES[pattern];
  if (!tile || !HEX_COLOR.test(color)) return null;
  let path = "";
  for (let i = 0; i < 16; i++) if (tile[i] === "1") path += `M${i % 4} ${i >> 2}h1v1h-1z`;
  const svg = `<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4' shape-rendering='crispEdges'><path fill='${color}' d='${path}'/></svg>`;
  return `url("data:image/svg+xml,${encodeURIComponent(svg)}")`;
}

const LINE_PX: Record<string, number> = { medium: 2, mediumDashed: 2, mediumDashDot: 2, mediumDashDotDot: 2, thick: 3, double: 3 };

/**
 * A CSS image of a diagonal line across the cell: "down" from the top-left corner to the
 * bottom-right one, "up" from the bottom-left corner to the top-right one. Null for a colour
 * that is not #RRGGBB.
 */
export function diagonalImage([style, color]: BorderSide, direction: "up" | "down"): string | null {
  if (!HEX_COLOR.test(color)) return null;
  const half = (LINE_PX[style] ?? 1) / 2;
  // A gradient towards a corner has its middle line through the two other corners.
  const towards = direction === "down" ? "to top right" : "to bottom right";
  return `linear-gradient(${towards}, transparent calc(50% - ${half}px), ${color} calc(50% - ${half}px), ${color} calc(50% + ${half}px), transparent calc(50% + ${half}px))`;
}
