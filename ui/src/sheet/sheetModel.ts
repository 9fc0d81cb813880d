import { NO_RECORD, type CellValue, type RowsOnDemand, type WorkbookSheet } from "../engine/sheet";
import type { FormulaList, SheetLayout } from "../engine/sheetView";

/** "A" for column 0, "AB" for column 27. */
export function columnName(col: number): string {
  let name = "";
  for (let n = col + 1; n > 0; n = Math.floor((n - 1) / 26)) {
    name = String.fromCharCode(65 + ((n - 1) % 26)) + name;
  }
  return name;
}

const EMPTY_LAYOUT: SheetLayout = {
  merges: [],
  cols: [],
  rows: [],
  defaultColWidth: 0,
  defaultRowHeight: 0,
  frozen: null,
};

/**
 * One sheet as the grid holds it: the used range of the workbook (its first row and column
 * are the workbook's own, 0-based), the stored value of each cell, and beside them the style
 * indexes, error texts and formulas by the cell's key (row × width + column within the range).
 */
export interface SheetGrid {
  name: string;
  firstRow: number;
  firstCol: number;
  rowCount: number;
  /** The values of a row of the range, all `width` of them; edits change it in place. */
  row(r: number): CellValue[];
  width: number;
  styleIds: Uint16Array | null;
  errors: Map<number, string>;
  formulas: CellFormulas;
  layout: SheetLayout;
  /** Styles of whole rows and columns by the grid's row and column (-1: none). */
  rowStyles: Int32Array | null;
  colStyles: Int32Array | null;
}

/** The rows of a sheet as it was read: decoded when shown where the reader allows it. */
function rowsOf(sheet: WorkbookSheet): RowsOnDemand {
  if (sheet.rowsOnDemand) return sheet.rowsOnDemand;
  const rows = sheet.rows.length === 0 ? [[""]] : sheet.rows;
  const width = rows.reduce((w, row) => Math.max(w, row.length), 0);
  return { count: rows.length, width, at: (r) => rows[r] };
}

export function sheetGridOf(sheet: WorkbookSheet): SheetGrid {
  const rows = rowsOf(sheet);
  const empty = !sheet.rowsOnDemand && sheet.rows.length === 0;
  const firstRow = Math.max(0, sheet.firstRow);
  const firstCol = Math.max(0, sheet.firstCol);
  const width = rows.width;
  const layout = sheet.layout ?? EMPTY_LAYOUT;
  const formulas = new CellFormulas(layout.formulas ?? null, firstRow, firstCol, rows.count, width);
  const styleIds = empty ? null : (sheet.styleIds ?? null);
  return {
    name: sheet.name,
    firstRow,
    firstCol,
    rowCount: rows.count,
    row: rows.at,
    width,
    styleIds,
    errors: empty ? new Map() : (sheet.errors ?? new Map()),
    formulas,
    layout,
    rowStyles: styleIds ? lineStyles(layout.rows.map(([r, , , s]) => [r, r, s ?? -1]), firstRow, rows.count) : null,
    colStyles: styleIds ? lineStyles(layout.cols.map(([a, b, , , s]) => [a, b, s && s > 0 ? s : -1]), firstCol, width) : null,
  };
}

/** Styles of `count` rows or columns from `first`, from [first, last, style] spans; -1 for none. */
function lineStyles(spans: [number, number, number][], first: number, count: number): Int32Array | null {
  let out: Int32Array | null = null;
  for (const [a, b, style] of spans) {
    if (style < 0) continue;
    for (let i = Math.max(a, first); i <= b && i < first + count; i++) {
      out ??= new Int32Array(count).fill(-1);
      out[i - first] = style;
    }
  }
  return out;
}

/**
 * The style index of a grid cell: its own, or for a cell the workbook holds no record of,
 * its row's style, else its column's, else the default.
 */
export function styleIdAt(grid: SheetGrid, row: number, col: number): number {
  const id = grid.styleIds?.[row * grid.width + col] ?? 0;
  if (id !== NO_RECORD) return id;
  const rowStyle = grid.rowStyles?.[row] ?? -1;
  if (rowStyle >= 0) return rowStyle;
  return Math.max(0, grid.colStyles?.[col] ?? 0);
}

/**
 * The formulas of a grid by the cell's key. A sheet may hold tens of thousands: they are
 * indexed when first asked for, and only the texts asked for are decoded.
 */
export class CellFormulas {
  private index: Map<number, number> | null = null;
  private asked = false;
  private readonly removed = new Set<number>();

  constructor(
    private readonly list: FormulaList | null,
    private readonly firstRow: number,
    private readonly firstCol: number,
    private readonly rowCount: number,
    private readonly width: number,
  ) {}

  get(key: number): string | undefined {
    if (!this.list || this.removed.has(key)) return undefined;
    // Opening asks for one cell, the selected one: a look through the records spares the
    // index until the selection moves.
    if (!this.index && !this.asked) {
      this.asked = true;
      // The last record of a cell wins, as in the index.
      let found = -1;
      for (let i = 0; i < this.list.count; i++) if (this.keyOf(i) === key) found = i;
      return found < 0 ? undefined : this.list.text(found);
    }
    if (!this.index) {
      this.index = new Map();
      for (let i = 0; i < this.list.count; i++) {
        const cellKey = this.keyOf(i);
        if (cellKey >= 0) this.index.set(cellKey, i);
      }
    }
    const i = this.index.get(key);
    return i === undefined ? undefined : this.list.text(i);
  }

  /** The grid key of formula `i`, or -1 outside the grid. */
  private keyOf(i: number): number {
    const r = this.list!.row(i) - this.firstRow;
    const c = this.list!.col(i) - this.firstCol;
    return r >= 0 && r < this.rowCount && c >= 0 && c < this.width ? r * this.width + c : -1;
  }

  /** The cell no longer holds its formula (it was edited). */
  delete(key: number): void {
    this.removed.add(key);
  }
}

/** The workbook's address of a cell of the grid: "B7". */
export function cellRef(grid: SheetGrid, row: number, col: number): string {
  return `${columnName(grid.firstCol + col)}${grid.firstRow + row + 1}`;
}
