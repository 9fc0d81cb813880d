// How a workbook is formatted, as the engine reads it beside the values: each cell's style
// index and one JSON text with the styles, each sheet's layout and its formulas (the layout
// is described in engine/sheet/sheet_view.h). Formatted texts come from the engine's number
// formats, one call per cell shown.
import type { EngineModule } from "./bridge";

/** A border side: its line style (SpreadsheetML's names) and CSS colour. */
export type BorderSide = [style: string, color: string];

/** A cell style; keys are present only where the style differs from the default. */
export interface CellStyleView {
  /** Number format code; absent for General. */
  format?: string;
  bold?: boolean;
  italic?: boolean;
  strike?: boolean;
  underline?: "single" | "double";
  color?: string;
  /** Font size in points. */
  size: number;
  font: string;
  fill?: string;
  /** The fill is a hatching pattern, shown as its foreground colour. */
  pattern?: boolean;
  left?: BorderSide;
  right?: BorderSide;
  top?: BorderSide;
  bottom?: BorderSide;
  h?: "left" | "center" | "right" | "fill" | "justify" | "centerContinuous" | "distributed";
  v?: "top" | "center" | "justify" | "distributed";
  wrap?: boolean;
  indent?: number;
  rotation?: number;
}

/** A sheet's layout; rows and columns are the workbook's own, 0-based. */
export interface SheetLayout {
  /** [firstRow, firstCol, lastRow, lastCol], inclusive. */
  merges: [number, number, number, number][];
  /** [first, last, width in characters, hidden]. */
  cols: [number, number, number, boolean][];
  /** [row, height in points, hidden]. */
  rows: [number, number, boolean][];
  /** Characters; 0 when the file says nothing. */
  defaultColWidth: number;
  /** Points; 0 when the file says nothing. */
  defaultRowHeight: number;
  /** Rows above and columns left of a frozen split. */
  frozen: [number, number] | null;
  /** [row, col, formula text without "="]. */
  formulas: [number, number, string][];
  /** Array formulas over several cells: [first row, first col, last row, last col]. */
  arrays?: [number, number, number, number][];
}

export interface WorkbookLayout {
  date1904: boolean;
  styles: CellStyleView[];
  sheets: SheetLayout[];
}

/** A decoded view buffer: the style index of each cell in the value buffer's order. */
export interface SheetViewBuffer {
  cellStyles: Uint16Array;
  layout: WorkbookLayout;
}

export function decodeSheetView(buffer: Uint8Array): SheetViewBuffer {
  const bytes = buffer.byteOffset % 4 === 0 ? buffer : buffer.slice();
  const header = new Uint32Array(bytes.buffer, bytes.byteOffset, 2);
  const [cellCount, jsonBytes] = [header[0], header[1]];
  const jsonAt = (8 + cellCount * 2 + 3) & ~3;
  const cellStyles = new Uint16Array(bytes.buffer, bytes.byteOffset + 8, cellCount);
  const layout = JSON.parse(
    new TextDecoder().decode(bytes.subarray(jsonAt, jsonAt + jsonBytes)),
  ) as WorkbookLayout;
  return { cellStyles, layout };
}

/** A text as a number format shows it, with the format's colour ("#RRGGBB") if it names one. */
export interface FormattedText {
  text: string;
  color?: string;
}

interface FormatExports extends EngineModule {
  sheetFormatNumber(code: string, value: number, date1904: boolean): { text: string; color?: number };
  sheetFormatText(code: string, text: string): { text: string; color?: number };
}

/** Number formats of a loaded engine, called synchronously while the grid draws. */
export interface CellFormatter {
  number(code: string, value: number, date1904: boolean): FormattedText;
  text(code: string, text: string): FormattedText;
}

const hexColor = (color: number | undefined) =>
  color === undefined ? undefined : `#${color.toString(16).padStart(6, "0").toUpperCase()}`;

export function cellFormatter(engine: EngineModule): CellFormatter {
  const module = engine as FormatExports;
  return {
    number(code, value, date1904) {
      const r = module.sheetFormatNumber(code, value, date1904);
      return { text: r.text, color: hexColor(r.color) };
    },
    text(code, text) {
      const r = module.sheetFormatText(code, text);
      return { text: r.text, color: hexColor(r.color) };
    },
  };
}
