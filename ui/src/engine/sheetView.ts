// How a workbook is formatted, as the engine reads it beside the values: each cell's style
// index, the formulas, and one JSON text with the styles and each sheet's layout (the layout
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
  /** Background colour: of a solid fill, or behind a pattern. */
  fill?: string;
  /** A hatching pattern (SpreadsheetML's name: "gray125", "darkUp", …) drawn in patternColor. */
  pattern?: string;
  patternColor?: string;
  left?: BorderSide;
  right?: BorderSide;
  top?: BorderSide;
  bottom?: BorderSide;
  /** Diagonal lines: from the bottom-left corner up, and from the top-left corner down. */
  diagonalUp?: BorderSide;
  diagonalDown?: BorderSide;
  h?: "left" | "center" | "right" | "fill" | "justify" | "centerContinuous" | "distributed";
  v?: "top" | "center" | "justify" | "distributed";
  wrap?: boolean;
  indent?: number;
  /** Degrees: 1–90 turned up (anticlockwise), 91–180 turned down by (value − 90); 255 stacked. */
  rotation?: number;
  /** The text shrinks to fit its cell. */
  shrink?: boolean;
}

/** A sheet's layout; rows and columns are the workbook's own, 0-based. */
export interface SheetLayout {
  /** [firstRow, firstCol, lastRow, lastCol], inclusive. */
  merges: [number, number, number, number][];
  /** [first, last, width in characters, hidden, style of their cells without a record]. */
  cols: [number, number, number, boolean, number?][];
  /** [row, height in points, hidden, style of its cells without a record (-1: none)]. */
  rows: [number, number, boolean, number?][];
  /** Characters; 0 when the file says nothing. */
  defaultColWidth: number;
  /** Points; 0 when the file says nothing. */
  defaultRowHeight: number;
  /** Rows above and columns left of a frozen split. */
  frozen: [number, number] | null;
  /** The sheet's formulas; their texts are decoded when asked for. */
  formulas?: FormulaList;
  /** Array formulas over several cells: [first row, first col, last row, last col]. */
  arrays?: [number, number, number, number][];
}

/** Formulas of a sheet: the workbook's own 0-based row and column of each, and its text. */
export interface FormulaList {
  count: number;
  row(i: number): number;
  col(i: number): number;
  /** The formula without its "=". */
  text(i: number): string;
}

/** A list of formulas given as [row, col, text]. */
export function formulaListOf(items: [number, number, string][]): FormulaList {
  return {
    count: items.length,
    row: (i) => items[i][0],
    col: (i) => items[i][1],
    text: (i) => items[i][2],
  };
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

const VIEW_HEADER_BYTES = 16;

export function decodeSheetView(buffer: Uint8Array): SheetViewBuffer {
  const bytes = buffer.byteOffset % 4 === 0 ? buffer : buffer.slice();
  const header = new Uint32Array(bytes.buffer, bytes.byteOffset, 4);
  const [cellCount, jsonBytes, formulaCount] = header;
  const cellStyles = new Uint16Array(bytes.buffer, bytes.byteOffset + VIEW_HEADER_BYTES, cellCount);
  const formulasAt = (VIEW_HEADER_BYTES + cellCount * 2 + 3) & ~3;
  const records = new Uint32Array(bytes.buffer, bytes.byteOffset + formulasAt, formulaCount * 4);
  const jsonAt = formulasAt + formulaCount * 16;
  const layout = JSON.parse(
    new TextDecoder().decode(bytes.subarray(jsonAt, jsonAt + jsonBytes)),
  ) as WorkbookLayout;
  // Records come sheet by sheet; each sheet gets its run of them.
  const texts = bytes.subarray(jsonAt + jsonBytes);
  const decoder = new TextDecoder();
  let first = 0;
  layout.sheets.forEach((sheet, s) => {
    let end = first;
    while (end < formulaCount && records[end * 4] === s) end++;
    const at = first;
    const textStart = (i: number) => (at + i === 0 ? 0 : records[(at + i - 1) * 4 + 3]);
    sheet.formulas = {
      count: end - first,
      row: (i) => records[(at + i) * 4 + 1],
      col: (i) => records[(at + i) * 4 + 2],
      text: (i) => decoder.decode(texts.subarray(textStart(i), records[(at + i) * 4 + 3])),
    };
    first = end;
  });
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
