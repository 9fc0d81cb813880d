/**
 * Sheets of up to this many cells get a field for every cell; larger ones only for the rows and
 * columns near the viewport. Every field costs the page its element, style and layout, so a few
 * thousand drawn at once keep it busy for most of a second.
 */
export const FULL_RENDER_CELL_LIMIT = 1000;
/** Rows and columns drawn beyond each edge of the viewport, so that scrolling shows no gap. */
export const OVERSCAN_ROWS = 10;
export const OVERSCAN_COLUMNS = 2;

/** A range of rows or of columns to draw: `start` (0-based) up to, not including, `end`. */
export interface GridWindow {
  start: number;
  end: number;
}

/** Whether a sheet of this size gets a field for every cell. */
export function drawsEveryCell(rowCount: number, columnCount: number): boolean {
  return rowCount * columnCount <= FULL_RENDER_CELL_LIMIT;
}

/**
 * The rows (or columns) to draw for a viewport. `offset` is how far the viewport's start lies
 * past the start of the first item (negative while the items start further on); all items have
 * `itemSize`.
 */
export function visibleWindow(
  count: number,
  itemSize: number,
  offset: number,
  viewportSize: number,
  overscan: number,
): GridWindow {
  if (!(itemSize > 0)) return { start: 0, end: count };
  const firstVisible = Math.floor(Math.max(0, offset) / itemSize);
  const lastVisible = Math.ceil(Math.max(0, offset + viewportSize) / itemSize);
  const start = Math.min(Math.max(0, firstVisible - overscan), count);
  const end = Math.min(count, Math.max(start, lastVisible + overscan));
  return { start, end };
}
