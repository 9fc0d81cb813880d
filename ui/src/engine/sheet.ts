// Workbook codec of the engine, as the page sees it. Placeholder interface; the codec
// work fills in the implementation over the WebAssembly bridge.

/** A cell value: number, text, boolean, or null for the empty marker (no value). */
export type CellValue = number | string | boolean | null;

/** One sheet as read: its name and used range. */
export interface WorkbookSheet {
  name: string;
  /** 0-based row and column of the used range's top-left cell; -1 when the sheet is empty. */
  firstRow: number;
  firstCol: number;
  /** Rows of the used range, all of the same length; missing cells are "". */
  rows: CellValue[][];
}

/** Reads .xlsx or .xls bytes (format by content). Rejects with the codec's message. */
export async function readWorkbook(_bytes: Uint8Array): Promise<WorkbookSheet[]> {
  throw new Error("workbook codec not built yet");
}

/** Writes sheets as an .xlsx package. Rejects with the codec's message on a refused name or text. */
export async function writeWorkbook(
  _sheets: { name: string; rows: CellValue[][] }[],
): Promise<Uint8Array> {
  throw new Error("workbook codec not built yet");
}
