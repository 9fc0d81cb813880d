/** Sheets up to this many rows get a field for every cell; longer ones only near the viewport. */
export const FULL_RENDER_ROW_LIMIT = 300;
/** Rows drawn beyond each edge of the viewport, so that scrolling never shows a gap. */
export const OVERSCAN_ROWS = 20;

export interface RowWindow {
  /** First drawn row (0-based). */
  start: number;
  /** One past the last drawn row. */
  end: number;
}

/**
 * The rows to draw for a viewport. `offset` is how far the viewport's top lies below the top of
 * the first row (negative while the rows start further down); all rows have `rowHeight`.
 */
export function visibleRowWindow(
  rowCount: number,
  rowHeight: number,
  offset: number,
  viewportHeight: number,
  overscan = OVERSCAN_ROWS,
): RowWindow {
  if (rowCount <= FULL_RENDER_ROW_LIMIT || !(rowHeight > 0)) return { start: 0, end: rowCount };
  const firstVisible = Math.floor(Math.max(0, offset) / rowHeight);
  const lastVisible = Math.ceil(Math.max(0, offset + viewportHeight) / rowHeight);
  const start = Math.min(Math.max(0, firstVisible - overscan), rowCount);
  const end = Math.min(rowCount, Math.max(start, lastVisible + overscan));
  return { start, end };
}
