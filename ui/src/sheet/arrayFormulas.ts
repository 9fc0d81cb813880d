import type { SheetLayout } from "../engine/sheetView";
import { columnName } from "./sheetModel";

/**
 * Why a cell cannot be edited on its own: it lies inside an array formula over several
 * cells other than at its first cell, and spreadsheets change an array only as a whole.
 * Row and column are the workbook's own (0-based); null when the cell may be edited.
 */
export function arrayPartRefusal(layout: SheetLayout, row: number, col: number): string | null {
  for (const [firstRow, firstCol, lastRow, lastCol] of layout.arrays ?? []) {
    if (row < firstRow || row > lastRow || col < firstCol || col > lastCol) continue;
    if (row === firstRow && col === firstCol) continue;
    const range = `${columnName(firstCol)}${firstRow + 1}:${columnName(lastCol)}${lastRow + 1}`;
    return `无法更改数组的某一部分：${columnName(col)}${row + 1} 属于数组公式 ${range}，请在 ${columnName(firstCol)}${firstRow + 1} 修改整个数组`;
  }
  return null;
}
