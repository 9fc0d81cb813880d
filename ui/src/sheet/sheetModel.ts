import type { CellValue, WorkbookSheet } from "../engine/sheet";
import type { SheetLayout } from "../engine/sheetView";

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
  formulas: [],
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
  rows: CellValue[][];
  width: number;
  styleIds: Uint16Array | null;
  errors: Map<number, string>;
  formulas: Map<number, string>;
  layout: SheetLayout;
}

export function sheetGridOf(sheet: WorkbookSheet): SheetGrid {
  const empty = sheet.rows.length === 0;
  const rows = empty ? [[""]] : sheet.rows;
  const firstRow = Math.max(0, sheet.firstRow);
  const firstCol = Math.max(0, sheet.firstCol);
  const width = rows.reduce((w, row) => Math.max(w, row.length), 0);
  const layout = sheet.layout ?? EMPTY_LAYOUT;
  const formulas = new Map<number, string>();
  for (const [row, col, text] of layout.formulas) {
    const r = row - firstRow;
    const c = col - firstCol;
    if (r >= 0 && r < rows.length && c >= 0 && c < width) formulas.set(r * width + c, text);
  }
  return {
    name: sheet.name,
    firstRow,
    firstCol,
    rows,
    width,
    styleIds: empty ? null : (sheet.styleIds ?? null),
    errors: empty ? new Map() : (sheet.errors ?? new Map()),
    formulas,
    layout,
  };
}

/** The workbook's address of a cell of the grid: "B7". */
export function cellRef(grid: SheetGrid, row: number, col: number): string {
  return `${columnName(grid.firstCol + col)}${grid.firstRow + row + 1}`;
}
