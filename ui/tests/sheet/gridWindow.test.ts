import { describe, expect, it } from "vitest";
import { drawsEveryCell, FULL_RENDER_CELL_LIMIT, visibleWindow } from "../../src/sheet/gridWindow";

describe("rows and columns drawn for a viewport", () => {
  it("draws every cell of a sheet up to the limit, counted in cells", () => {
    expect(drawsEveryCell(FULL_RENDER_CELL_LIMIT, 1)).toBe(true);
    expect(drawsEveryCell(1, FULL_RENDER_CELL_LIMIT)).toBe(true);
    expect(drawsEveryCell(40, FULL_RENDER_CELL_LIMIT / 40 + 1)).toBe(false);
    expect(drawsEveryCell(FULL_RENDER_CELL_LIMIT + 1, 1)).toBe(false);
  });

  it.each<[string, number, number, { start: number; end: number }]>([
    // 100 000 rows of 25 px in a 500 px viewport, 20 rows drawn beyond each edge.
    ["at the top", 0, 500, { start: 0, end: 40 }],
    ["above the first row (area padding)", -16, 500, { start: 0, end: 40 }],
    ["in the middle", 25 * 50_000, 500, { start: 49_980, end: 50_040 }],
    ["between two rows", 25 * 50_000 + 10, 500, { start: 49_980, end: 50_041 }],
    ["at the bottom", 25 * 100_000 - 500, 500, { start: 99_960, end: 100_000 }],
    ["past the end", 25 * 200_000, 500, { start: 100_000, end: 100_000 }],
  ])("scrolled %s", (_where, offset, viewport, expected) => {
    expect(visibleWindow(100_000, 25, offset, viewport, 20)).toEqual(expected);
  });

  it("covers the whole viewport for any offset and item size", () => {
    for (const size of [17, 25.5, 31.25, 170]) {
      for (const offset of [0, 1, 999, 123_456.7, 1_000_000]) {
        const { start, end } = visibleWindow(100_000, size, offset, 700, 2);
        expect(start * size).toBeLessThanOrEqual(offset);
        expect(end * size).toBeGreaterThanOrEqual(Math.min(offset + 700, 100_000 * size));
      }
    }
  });

  it("draws everything before the sizes are known", () => {
    expect(visibleWindow(60, 0, 0, 700, 2)).toEqual({ start: 0, end: 60 });
  });
});
