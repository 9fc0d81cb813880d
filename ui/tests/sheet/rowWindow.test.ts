import { describe, expect, it } from "vitest";
import { FULL_RENDER_ROW_LIMIT, visibleRowWindow } from "../../src/sheet/rowWindow";

describe("rows drawn for a viewport", () => {
  it("draws every row of a sheet up to the limit, wherever it is scrolled", () => {
    expect(visibleRowWindow(FULL_RENDER_ROW_LIMIT, 28, 5000, 600)).toEqual({
      start: 0,
      end: FULL_RENDER_ROW_LIMIT,
    });
    expect(visibleRowWindow(1, 28, 0, 600)).toEqual({ start: 0, end: 1 });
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
    expect(visibleRowWindow(100_000, 25, offset, viewport)).toEqual(expected);
  });

  it("covers the whole viewport for any offset and row height", () => {
    for (const rowHeight of [17, 25.5, 31.25]) {
      for (const offset of [0, 1, 999, 123_456.7, 1_000_000]) {
        const { start, end } = visibleRowWindow(100_000, rowHeight, offset, 700);
        expect(start * rowHeight).toBeLessThanOrEqual(offset);
        expect(end * rowHeight).toBeGreaterThanOrEqual(offset + 700);
      }
    }
  });
});
