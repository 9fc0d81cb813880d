import type { CellStyleView, CellFormatter } from "../engine/sheetView";
import type { ValueKind } from "./cellCss";
import { styleIdAt, type SheetGrid } from "./sheetModel";

/** What a cell shows: its text as formatted, the format's colour, and the kind of its value. */
export interface CellDisplay {
  text: string;
  color?: string;
  kind: ValueKind;
}

const EMPTY: CellDisplay = { text: "", kind: "empty" };

/**
 * The text a cell of the grid shows: numbers and texts through the number format of the
 * cell's style (formula cells show their cached value), booleans as TRUE or FALSE, errors as
 * their text. A formula typed in this session has no value yet and shows as typed.
 */
export function cellDisplay(
  grid: SheetGrid,
  styles: CellStyleView[],
  formatter: CellFormatter | null,
  date1904: boolean,
  row: number,
  col: number,
  typedFormula?: string,
): CellDisplay {
  const key = row * grid.width + col;
  if (typedFormula !== undefined) return { text: `=${typedFormula}`, kind: "text" };
  const error = grid.errors.get(key);
  if (error !== undefined) return { text: error, kind: "error" };
  const value = row >= 0 && row < grid.rowCount ? (grid.row(row)[col] ?? null) : null;
  if (value === null || value === "") return EMPTY;
  const format = styles[styleIdAt(grid, row, col)]?.format;
  if (typeof value === "number") {
    if (!formatter) return { text: String(value), kind: "number" };
    const shown = formatter.number(format ?? "General", value, date1904);
    return { text: shown.text, color: shown.color, kind: "number" };
  }
  if (typeof value === "boolean") return { text: value ? "TRUE" : "FALSE", kind: "boolean" };
  if (format && formatter) {
    const shown = formatter.text(format, value);
    return { text: shown.text, color: shown.color, kind: "text" };
  }
  return { text: value, kind: "text" };
}
