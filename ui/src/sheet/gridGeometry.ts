import type { SheetLayout } from "../engine/sheetView";

/** Widths of columns in characters of the default font's digits, as workbooks store them. */
const DIGIT_WIDTH_PX = 7;
const DEFAULT_COLUMN_PX = 64;
const DEFAULT_ROW_PX = 20;

export const pointsToPx = (points: number) => (points * 4) / 3;

/** Sizes of consecutive rows or columns, with their running offsets for lookups. */
export interface Axis {
  count: number;
  /** offsets[i] is where item i starts; offsets[count] the total. */
  offsets: Float64Array;
}

export function axisOf(sizes: ArrayLike<number>): Axis {
  const offsets = new Float64Array(sizes.length + 1);
  for (let i = 0; i < sizes.length; i++) offsets[i + 1] = offsets[i] + sizes[i];
  return { count: sizes.length, offsets };
}

export const axisSize = (axis: Axis, i: number) => axis.offsets[i + 1] - axis.offsets[i];
export const axisTotal = (axis: Axis) => axis.offsets[axis.count];

/** The item at a position (the last one past the end, 0 before the start). */
export function itemAt(axis: Axis, position: number): number {
  let lo = 0;
  let hi = axis.count - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (axis.offsets[mid] <= position) lo = mid;
    else hi = mid - 1;
  }
  return Math.max(0, lo);
}

/** The items that show in [from, from + length), plus `overscan` on each side. */
export function itemsIn(
  axis: Axis,
  from: number,
  length: number,
  overscan: number,
): { start: number; end: number } {
  if (axis.count === 0) return { start: 0, end: 0 };
  const first = itemAt(axis, Math.max(0, from));
  const last = itemAt(axis, Math.max(0, from + length));
  return {
    start: Math.max(0, first - overscan),
    end: Math.min(axis.count, last + 1 + overscan),
  };
}

/** Column widths in pixels for `count` columns from `firstCol` (hidden columns are 0 wide). */
export function columnWidths(layout: SheetLayout, firstCol: number, count: number): Float64Array {
  const defaultPx =
    layout.defaultColWidth > 0
      ? Math.round(layout.defaultColWidth * DIGIT_WIDTH_PX)
      : DEFAULT_COLUMN_PX;
  const widths = new Float64Array(count).fill(defaultPx);
  for (const [first, last, width, hidden] of layout.cols) {
    const px = hidden ? 0 : Math.round(width * DIGIT_WIDTH_PX);
    for (let c = Math.max(first, firstCol); c <= last && c < firstCol + count; c++) {
      widths[c - firstCol] = px;
    }
  }
  return widths;
}

/** Row heights in pixels for `count` rows from `firstRow` (hidden rows are 0 high). */
export function rowHeights(layout: SheetLayout, firstRow: number, count: number): Float64Array {
  const defaultPx =
    layout.defaultRowHeight > 0 ? Math.round(pointsToPx(layout.defaultRowHeight)) : DEFAULT_ROW_PX;
  const heights = new Float64Array(count).fill(defaultPx);
  for (const [row, height, hidden] of layout.rows) {
    const r = row - firstRow;
    if (r < 0 || r >= count) continue;
    heights[r] = hidden ? 0 : height > 0 ? Math.round(pointsToPx(height)) : defaultPx;
  }
  return heights;
}

/** A merged range within the grid: top-left cell and how many rows and columns it spans. */
export interface GridMerge {
  row: number;
  col: number;
  rows: number;
  cols: number;
}

/** The workbook's merged ranges, clipped to the grid. */
export function gridMerges(
  layout: SheetLayout,
  firstRow: number,
  firstCol: number,
  rowCount: number,
  colCount: number,
): GridMerge[] {
  const out: GridMerge[] = [];
  for (const [r1, c1, r2, c2] of layout.merges) {
    const top = Math.max(r1 - firstRow, 0);
    const left = Math.max(c1 - firstCol, 0);
    const bottom = Math.min(r2 - firstRow, rowCount - 1);
    const right = Math.min(c2 - firstCol, colCount - 1);
    if (top > bottom || left > right || (top === bottom && left === right)) continue;
    out.push({ row: top, col: left, rows: bottom - top + 1, cols: right - left + 1 });
  }
  return out;
}

/** Frozen rows and columns counted within the grid, which may start past row 1 or column A. */
export function frozenWithin(
  layout: SheetLayout,
  firstRow: number,
  firstCol: number,
  rowCount: number,
  colCount: number,
): { rows: number; cols: number } {
  if (!layout.frozen) return { rows: 0, cols: 0 };
  const [rows, cols] = layout.frozen;
  return {
    rows: Math.min(Math.max(rows - firstRow, 0), rowCount),
    cols: Math.min(Math.max(cols - firstCol, 0), colCount),
  };
}
