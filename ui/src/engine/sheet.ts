// Workbook codec of the engine, as the page sees it. Workbooks cross the WebAssembly
// bridge as one compact buffer of column arrays in each direction (the layout is
// described in engine/sheet/page_buffer.h), never as one call per cell.
import {
  loadEngine,
  loadedEngine,
  withEngineBytes,
  withHeapCopy,
  type EngineBytes,
  type EngineModule,
} from "./bridge";
import {
  cellFormatter,
  decodeSheetView,
  type CellFormatter,
  type SheetLayout,
  type WorkbookLayout,
} from "./sheetView";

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
  /**
   * Style index of each cell of `rows` (row by row), when any cell has a style or the sheet
   * has styled rows or columns; NO_RECORD marks a cell the workbook holds no record of.
   */
  styleIds?: Uint16Array | null;
  /** Error texts ("#DIV/0!") by the cell's place in `rows`: row × width + column. */
  errors?: Map<number, string>;
  /** Layout and formulas, as the workbook records them. */
  layout?: SheetLayout;
  /**
   * The rows of `rows` one at a time, each made when first asked for (and the same array
   * after that), for a reader that shows only some of them; absent for an empty sheet.
   */
  rowsOnDemand?: RowsOnDemand;
}

/** The rows of a sheet's used range, each decoded when first asked for. */
export interface RowsOnDemand {
  count: number;
  width: number;
  at(row: number): CellValue[];
}

/** A workbook with its formatting: sheets, the style table and the date system. */
export interface FormattedWorkbook {
  sheets: WorkbookSheet[];
  layout: WorkbookLayout;
  formatter: CellFormatter;
  /** What saving an .xls as .xlsx cannot carry (see workbookSaveNotes); empty for .xlsx. */
  saveNotes: string[];
}

type BridgeResult = { bytes: Uint8Array; error?: undefined } | { bytes?: undefined; error: string };
type ReadResult =
  | { bytes: Uint8Array; view: Uint8Array; notes: string[]; error?: undefined }
  | { bytes?: undefined; view?: undefined; error: string };

/**
 * One cell edit, in edit order (a later edit of the same cell wins). A string is what the
 * user typed: "=…" a formula, a number as spreadsheets accept it ("1.5", "-2e3", "12%"),
 * TRUE or FALSE, "" clears the cell, anything else is text. Numbers and booleans are taken
 * as they are; null clears the cell.
 */
export interface CellEdit {
  /** The sheet's name as read. */
  sheet: string;
  /** "B7": the workbook's own address. */
  ref: string;
  value: string | number | boolean | null;
}

interface SheetExports extends EngineModule {
  sheetRead(bytes: EngineBytes): ReadResult;
  sheetWrite(ptr: number, size: number): BridgeResult;
  sheetSaveEdits(bytes: EngineBytes, editsJson: string): BridgeResult;
  sheetSaveNotes(
    bytes: EngineBytes,
  ): { notes: string[]; error?: undefined } | { notes?: undefined; error: string };
}

const HEADER_BYTES = 16;
const SHEET_WORDS = 7;
const KIND_NUMBER = 0;
const KIND_TEXT = 1;
const KIND_BOOLEAN = 2;
const KIND_ERROR = 3;
const KIND_BLANK = 4;
const ERROR_NULL = 0x00;
/** In `styleIds`: the workbook holds no record of this cell (its row's or column's style applies). */
export const NO_RECORD = 0xffff;
const ERROR_TEXTS: Record<number, string> = {
  0x00: "#NULL!",
  0x07: "#DIV/0!",
  0x0f: "#VALUE!",
  0x17: "#REF!",
  0x1d: "#NAME?",
  0x24: "#NUM!",
  0x2a: "#N/A",
  0x2b: "#GETTING_DATA",
};

function unwrap(result: BridgeResult): Uint8Array {
  if (result.error !== undefined) throw new Error(result.error);
  return result.bytes;
}

interface Layout {
  sheetCount: number;
  stringCount: number;
  cellCount: number;
  offsetsAt: number;
  valuesAt: number;
  rowsAt: number;
  colsAt: number;
  kindsAt: number;
  textAt: number;
}

function layoutOf(sheetCount: number, stringCount: number, cellCount: number): Layout {
  const offsetsAt = HEADER_BYTES + sheetCount * SHEET_WORDS * 4;
  const valuesAt = Math.ceil((offsetsAt + (stringCount + 1) * 4) / 8) * 8;
  const rowsAt = valuesAt + cellCount * 8;
  const colsAt = rowsAt + cellCount * 4;
  const kindsAt = colsAt + cellCount * 4;
  return {
    sheetCount,
    stringCount,
    cellCount,
    offsetsAt,
    valuesAt,
    rowsAt,
    colsAt,
    kindsAt,
    textAt: kindsAt + cellCount,
  };
}

function decodeWorkbook(
  buffer: Uint8Array,
  cellStyles?: Uint16Array,
  lineStyled?: boolean[],
): WorkbookSheet[] {
  // The bridge hands over a fresh array at offset 0, so the typed views below are aligned.
  const bytes = buffer.byteOffset % 8 === 0 ? buffer : buffer.slice();
  const header = new Uint32Array(bytes.buffer, bytes.byteOffset, 4);
  const l = layoutOf(header[0], header[1], header[2]);
  const sheetWords = new Int32Array(
    bytes.buffer,
    bytes.byteOffset + HEADER_BYTES,
    l.sheetCount * SHEET_WORDS,
  );
  const offsets = new Uint32Array(bytes.buffer, bytes.byteOffset + l.offsetsAt, l.stringCount + 1);
  const values = new Float64Array(bytes.buffer, bytes.byteOffset + l.valuesAt, l.cellCount);
  const rows = new Uint32Array(bytes.buffer, bytes.byteOffset + l.rowsAt, l.cellCount);
  const cols = new Uint32Array(bytes.buffer, bytes.byteOffset + l.colsAt, l.cellCount);
  const kinds = bytes.subarray(l.kindsAt, l.kindsAt + l.cellCount);
  const text = bytes.subarray(l.textAt);

  // Strings are decoded on first use: a shared-strings table may hold many never shown.
  const decoder = new TextDecoder();
  const strings: (string | undefined)[] = new Array(l.stringCount);
  const stringAt = (i: number): string =>
    (strings[i] ??= decoder.decode(text.subarray(offsets[i], offsets[i + 1])));

  // A sheet is indexed when first looked at (a workbook of several sheets shows one at a
  // time), and each of its rows becomes values only when asked for: the grid shows a screen
  // of a sheet that may hold a million cells.
  const indexSheet = (s: number) => {
    const w = s * SHEET_WORDS;
    const [, firstRow, firstCol, lastRow, lastCol, firstCell, cellCount] = sheetWords.subarray(
      w,
      w + SHEET_WORDS,
    );
    const width = lastCol - firstCol + 1;
    const rowCount = lastRow - firstRow + 1;
    // Where rows or columns carry styles, cells without a record are told apart.
    let styleIds: Uint16Array | null = lineStyled?.[s]
      ? new Uint16Array(rowCount * width).fill(NO_RECORD)
      : null;
    const errors = new Map<number, string>();
    // The cells of each row, in file order (a later record of the same cell wins): the
    // row's run of `order` starts at rowStarts[row].
    const rowStarts = new Uint32Array(rowCount + 1);
    const inRange = (c: number) => {
      const r = rows[c] - firstRow;
      const col = cols[c] - firstCol;
      return r >= 0 && r < rowCount && col >= 0 && col < width;
    };
    for (let c = firstCell; c < firstCell + cellCount; c++) {
      if (!inRange(c)) continue;
      const key = (rows[c] - firstRow) * width + cols[c] - firstCol;
      rowStarts[rows[c] - firstRow + 1]++;
      const style = cellStyles?.[c] ?? 0;
      if (style !== 0 || styleIds) {
        styleIds ??= new Uint16Array(rowCount * width);
        // A style index of NO_RECORD from a damaged file is kept apart from the marker.
        styleIds[key] = style === NO_RECORD ? 0 : style;
      }
      if (kinds[c] === KIND_ERROR) errors.set(key, ERROR_TEXTS[values[c]] ?? "#VALUE!");
    }
    for (let r = 0; r < rowCount; r++) rowStarts[r + 1] += rowStarts[r];
    const order = new Uint32Array(rowStarts[rowCount]);
    const next = rowStarts.slice(0, rowCount);
    for (let c = firstCell; c < firstCell + cellCount; c++) {
      if (inRange(c)) order[next[rows[c] - firstRow]++] = c;
    }

    const decoded: (CellValue[] | undefined)[] = new Array(rowCount);
    const rowAt = (r: number): CellValue[] => {
      const cached = decoded[r];
      if (cached) return cached;
      const row = new Array<CellValue>(width).fill("");
      for (let i = rowStarts[r]; i < rowStarts[r + 1]; i++) {
        const c = order[i];
        const col = cols[c] - firstCol;
        switch (kinds[c]) {
          case KIND_NUMBER:
            row[col] = values[c];
            break;
          case KIND_TEXT:
            row[col] = stringAt(values[c]);
            break;
          case KIND_BOOLEAN:
            row[col] = values[c] !== 0;
            break;
          case KIND_BLANK:
            break;
          default:
            // Error cells: #NULL! is the empty marker, every other error an empty text; the
            // grid shows their text.
            row[col] = values[c] === ERROR_NULL ? null : "";
        }
      }
      return (decoded[r] = row);
    };
    return { rowCount, rowAt, styleIds, errors };
  };

  const sheets: WorkbookSheet[] = [];
  for (let s = 0; s < l.sheetCount; s++) {
    const w = s * SHEET_WORDS;
    const name = stringAt(sheetWords[w]);
    const firstRow = sheetWords[w + 1];
    const firstCol = sheetWords[w + 2];
    if (firstRow < 0) {
      sheets.push({ name, firstRow: -1, firstCol: -1, rows: [] });
      continue;
    }
    let indexed: ReturnType<typeof indexSheet> | undefined;
    const cells = () => (indexed ??= indexSheet(s));
    const sheet = { name, firstRow, firstCol } as WorkbookSheet;
    Object.defineProperties(sheet, {
      rows: {
        get: () => {
          const { rowCount, rowAt } = cells();
          return Array.from({ length: rowCount }, (_, r) => rowAt(r));
        },
        enumerable: true,
      },
      rowsOnDemand: {
        get: () => {
          const { rowCount, rowAt } = cells();
          return { count: rowCount, width: sheetWords[w + 4] - firstCol + 1, at: rowAt };
        },
      },
      styleIds: { get: () => cells().styleIds, enumerable: true },
      errors: { get: () => cells().errors, enumerable: true },
    });
    sheets.push(sheet);
  }
  return sheets;
}

function encodeSheets(sheets: { name: string; rows: CellValue[][] }[]): Uint8Array {
  const stringIndex = new Map<string, number>();
  const strings: string[] = [];
  const indexOf = (s: string): number => {
    let i = stringIndex.get(s);
    if (i === undefined) {
      i = strings.length;
      strings.push(s);
      stringIndex.set(s, i);
    }
    return i;
  };

  let cellCount = 0;
  for (const sheet of sheets) {
    for (const row of sheet.rows) {
      for (const v of row) if (v !== null && v !== undefined) cellCount++;
    }
  }
  const names = sheets.map((s) => indexOf(s.name));
  const sheetCells: number[] = [];
  const values = new Float64Array(cellCount);
  const rowsOut = new Uint32Array(cellCount);
  const colsOut = new Uint32Array(cellCount);
  const kinds = new Uint8Array(cellCount);
  let c = 0;
  for (const sheet of sheets) {
    const first = c;
    sheet.rows.forEach((row, r) => {
      for (let col = 0; col < row.length; col++) {
        const v = row[col];
        if (v === null || v === undefined) continue;
        rowsOut[c] = r;
        colsOut[c] = col;
        if (typeof v === "number") {
          kinds[c] = KIND_NUMBER;
          values[c] = v;
        } else if (typeof v === "boolean") {
          kinds[c] = KIND_BOOLEAN;
          values[c] = v ? 1 : 0;
        } else {
          kinds[c] = KIND_TEXT;
          values[c] = indexOf(String(v));
        }
        c++;
      }
    });
    sheetCells.push(first, c - first);
  }

  let textUnits = 0;
  for (const s of strings) textUnits += s.length;
  const l = layoutOf(sheets.length, strings.length, cellCount);
  const out = new Uint8Array(l.textAt + textUnits * 3); // UTF-8 needs at most 3 bytes per unit
  const view = new DataView(out.buffer);
  view.setUint32(0, sheets.length, true);
  view.setUint32(4, strings.length, true);
  view.setUint32(8, cellCount, true);
  sheets.forEach((_, s) => {
    const at = HEADER_BYTES + s * SHEET_WORDS * 4;
    const words = [names[s], -1, -1, -1, -1, sheetCells[2 * s], sheetCells[2 * s + 1]];
    words.forEach((w, k) => view.setInt32(at + k * 4, w, true));
  });
  const encoder = new TextEncoder();
  let textPos = 0;
  strings.forEach((s, i) => {
    view.setUint32(l.offsetsAt + i * 4, textPos, true);
    textPos += encoder.encodeInto(s, out.subarray(l.textAt + textPos)).written;
  });
  view.setUint32(l.offsetsAt + strings.length * 4, textPos, true);
  out.set(new Uint8Array(values.buffer), l.valuesAt);
  out.set(new Uint8Array(rowsOut.buffer), l.rowsAt);
  out.set(new Uint8Array(colsOut.buffer), l.colsAt);
  out.set(kinds, l.kindsAt);
  return out.subarray(0, l.textAt + textPos);
}

/** Reads .xlsx or .xls bytes (format by content). Rejects with the codec's message. */
export async function readWorkbook(bytes: Uint8Array): Promise<WorkbookSheet[]> {
  const engine = (await loadEngine()) as SheetExports;
  return decodeWorkbook(unwrap(withEngineBytes(engine, bytes, (b) => engine.sheetRead(b))));
}

/**
 * Reads .xlsx or .xls bytes with their formatting: styles, layout and formulas beside the
 * values, and the engine's number formats for showing them. Rejects with the codec's message.
 */
export async function readFormattedWorkbook(bytes: Uint8Array): Promise<FormattedWorkbook> {
  const engine = (await loadEngine()) as SheetExports;
  const result = withEngineBytes(engine, bytes, (b) => engine.sheetRead(b));
  if (result.error !== undefined) throw new Error(result.error);
  const view = decodeSheetView(result.view);
  const sheets = decodeWorkbook(
    result.bytes,
    view.cellStyles.length > 0 ? view.cellStyles : undefined,
    view.layout.sheets.map(
      (l) => l.rows.some((r) => (r[3] ?? -1) >= 0) || l.cols.some((c) => (c[4] ?? 0) > 0),
    ),
  );
  sheets.forEach((sheet, i) => (sheet.layout = view.layout.sheets[i]));
  return {
    sheets,
    layout: view.layout,
    formatter: cellFormatter(engine),
    saveNotes: result.notes,
  };
}

/**
 * Writes sheets as an .xlsx package. Rejects with the codec's message on a refused name or
 * text. Numbers that are not finite are written as the texts "Infinity", "-Infinity", "NaN".
 */
export async function writeWorkbook(
  sheets: { name: string; rows: CellValue[][] }[],
): Promise<Uint8Array> {
  const engine = (await loadEngine()) as SheetExports;
  return unwrap(withHeapCopy(engine, encodeSheets(sheets), (p, n) => engine.sheetWrite(p, n)));
}

/**
 * The workbook `original` (.xlsx or .xls bytes, as opened) saved with `edits` as .xlsx
 * bytes: an .xlsx keeps every part it holds and only the edited cells change; an .xls is
 * written as .xlsx with its formulas, styles and layout. Throws with the engine's message.
 * The engine must be loaded (readWorkbook loads it).
 */
export function saveWorkbookEdits(original: Uint8Array, edits: CellEdit[]): Uint8Array {
  const engine = loadedEngine() as SheetExports;
  const json = JSON.stringify(edits);
  return unwrap(withEngineBytes(engine, original, (b) => engine.sheetSaveEdits(b, json)));
}

/**
 * What saving `original` as .xlsx cannot carry, one note each ("图表未保留", how many
 * formulas keep only their value, …), for the page to show before it saves; empty for
 * an .xlsx. The engine must be loaded.
 */
export function workbookSaveNotes(original: Uint8Array): string[] {
  const engine = loadedEngine() as SheetExports;
  const result = withEngineBytes(engine, original, (b) => engine.sheetSaveNotes(b));
  if (result.error !== undefined) throw new Error(result.error);
  return result.notes;
}

/** The saved file's name: ".xls" becomes ".xlsx"; any other name stays as it is. */
export function savedWorkbookName(openedName: string): string {
  return /\.xls$/i.test(openedName) ? openedName.slice(0, -4) + ".xlsx" : openedName;
}
