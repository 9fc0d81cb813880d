import { readWorkbook, writeWorkbook, type CellValue } from "../engine/sheet";
import { savedSheetName } from "./sheetName";

/** One sheet as the grid holds it: its name as read and its rows of values. */
export interface SheetGrid {
  name: string;
  rows: CellValue[][];
}

export const READ_FAILURE_PREFIX = "解析失败：";

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/**
 * Reads the workbook into grids, one per sheet in order. A sheet without cells becomes one row
 * of one empty text; a workbook that cannot be read becomes the single sheet "Sheet1" holding
 * the failure text.
 */
export async function readSheetGrids(bytes: Uint8Array): Promise<SheetGrid[]> {
  try {
    const sheets = await readWorkbook(bytes);
    return sheets.map((sheet) => ({
      name: sheet.name,
      rows: sheet.rows.length === 0 ? [[""]] : sheet.rows,
    }));
  } catch (error) {
    return [{ name: "Sheet1", rows: [[READ_FAILURE_PREFIX + messageOf(error)]] }];
  }
}

/** The grids with one cell's value replaced; only that cell's row and sheet are copied. */
export function withCellValue(
  grids: SheetGrid[],
  sheetIndex: number,
  rowIndex: number,
  columnIndex: number,
  value: CellValue,
): SheetGrid[] {
  const grid = grids[sheetIndex];
  const row = grid?.rows[rowIndex];
  if (!row || columnIndex < 0 || columnIndex >= row.length) return grids;
  const newRow = row.slice();
  newRow[columnIndex] = value;
  const rows = grid.rows.slice();
  rows[rowIndex] = newRow;
  const next = grids.slice();
  next[sheetIndex] = { ...grid, rows };
  return next;
}

/** The grids as an .xlsx package, sheet names cut to what a workbook accepts. */
export function writeSheetGrids(grids: SheetGrid[]): Promise<Uint8Array> {
  return writeWorkbook(grids.map((grid) => ({ name: savedSheetName(grid.name), rows: grid.rows })));
}
