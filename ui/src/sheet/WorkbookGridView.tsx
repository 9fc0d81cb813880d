import { Save } from "lucide-preact";
import type { JSX } from "preact";
import { useCallback, useEffect, useState } from "preact/hooks";
import {
  readFormattedWorkbook,
  saveWorkbookEdits,
  savedWorkbookName,
  type CellEdit,
  type WorkbookSheet,
} from "../engine/sheet";
import type { CellFormatter, CellStyleView } from "../engine/sheetView";
import { saveFile } from "../shell/save";
import type { DocumentViewProps } from "../shell/types";
import { useAlive } from "../shell/useAlive";
import { TOOLBAR_STYLE, VIEW_STYLE } from "../shell/viewFrame";
import { editedValue, storedText } from "./cellEdits";
import { FormulaLine } from "./FormulaLine";
import { SheetGridArea, type GridCell } from "./SheetGridArea";
import { arrayPartRefusal } from "./arrayFormulas";
import { cellRef, sheetGridOf, type SheetGrid } from "./sheetModel";

const LOADING_STYLE: JSX.CSSProperties = { fontSize: 12, color: "var(--muted-fg)" };

const NOTES_STYLE: JSX.CSSProperties = { fontSize: 12, color: "var(--warning)" };

const MESSAGE_STYLE: JSX.CSSProperties = { fontSize: 12, color: "var(--destructive)" };

const SHEET_BAR_STYLE: JSX.CSSProperties = {
  display: "flex",
  gap: 2,
  padding: "4px 12px",
  background: "var(--card)",
  borderBottom: "1px solid var(--border)",
  flexShrink: 0,
  overflowX: "auto",
};

const EMPTY_AREA_STYLE: JSX.CSSProperties = {
  flex: 1,
  minHeight: 0,
  background: "var(--muted)",
};

export const READ_FAILURE_PREFIX = "解析失败：";

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

interface Book {
  sheets: WorkbookSheet[];
  /** Each sheet's grid, made when the sheet is first shown. */
  grids: (SheetGrid | undefined)[];
  styles: CellStyleView[];
  date1904: boolean;
  formatter: CellFormatter | null;
  /** The failure sheet stands in for a workbook that could not be read. */
  failed: boolean;
  /** What a save cannot carry over into .xlsx ("图表未保留", …). */
  notes: string[];
}

async function readBook(bytes: Uint8Array): Promise<Book> {
  try {
    const book = await readFormattedWorkbook(bytes);
    return {
      sheets: book.sheets,
      grids: [],
      styles: book.layout.styles,
      date1904: book.layout.date1904,
      formatter: book.formatter,
      failed: false,
      notes: book.saveNotes,
    };
  } catch (error) {
    const failure: WorkbookSheet = {
      name: "Sheet1",
      firstRow: 0,
      firstCol: 0,
      rows: [[READ_FAILURE_PREFIX + messageOf(error)]],
    };
    return {
      sheets: [failure],
      grids: [],
      styles: [],
      date1904: false,
      formatter: null,
      failed: true,
      notes: [],
    };
  }
}

function gridOf(book: Book, index: number): SheetGrid | undefined {
  const sheet = book.sheets[index];
  if (!sheet) return undefined;
  return (book.grids[index] ??= sheetGridOf(sheet));
}

/**
 * The workbook as its sheets are formatted, one sheet at a time, with a formula line above the
 * grid; edits are kept as a list and saved as an .xlsx package.
 */
export function WorkbookGridView({ file }: DocumentViewProps) {
  const [book, setBook] = useState<Book | null>(null);
  const [currentSheet, setCurrentSheet] = useState(0);
  const [selected, setSelected] = useState<GridCell>({ row: 0, col: 0 });
  const [edits, setEdits] = useState<CellEdit[]>([]);
  // Formulas typed in this session, per sheet and cell key: they have no value until saved.
  const [typedFormulas, setTypedFormulas] = useState<Map<number, string>[]>([]);
  const [revision, setRevision] = useState(0);
  const [loading, setLoading] = useState(true);
  const [saving, setSaving] = useState(false);
  // Why the last edit or save was refused.
  const [message, setMessage] = useState<string | null>(null);
  // Work still running when the view goes away must change nothing.
  const alive = useAlive();

  useEffect(() => {
    let current = true;
    setLoading(true);
    readBook(file.buffer.slice()).then(async (read) => {
      // Drawing the grid waits for a task of its own, so that reading and drawing a large
      // workbook do not hold the page in one piece.
      await nextTask();
      if (!current) return;
      setBook(read);
      setTypedFormulas(read.sheets.map(() => new Map()));
      setCurrentSheet(0);
      setSelected({ row: 0, col: 0 });
      setEdits([]);
      setMessage(null);
      setLoading(false);
    });
    return () => {
      current = false;
    };
  }, [file]);

  const grid = book ? gridOf(book, currentSheet) : undefined;

  const editText = useCallback(
    (cell: GridCell) => {
      if (!grid) return "";
      const key = cell.row * grid.width + cell.col;
      const typed = typedFormulas[currentSheet]?.get(key);
      if (typed !== undefined) return `=${typed}`;
      return storedText(
        grid.row(cell.row)?.[cell.col] ?? null,
        grid.formulas.get(key),
        grid.errors.get(key),
      );
    },
    [grid, typedFormulas, currentSheet],
  );

  const commit = (cell: GridCell, text: string) => {
    if (!grid || text === editText(cell)) return;
    const refusal = arrayPartRefusal(grid.layout, grid.firstRow + cell.row, grid.firstCol + cell.col);
    setMessage(refusal);
    if (refusal) {
      setRevision((r) => r + 1);
      return;
    }
    const key = cell.row * grid.width + cell.col;
    const typed = editedValue(text);
    // The grid's own record of the cell changes in place; the revision redraws it.
    grid.errors.delete(key);
    grid.formulas.delete(key);
    typedFormulas[currentSheet]?.delete(key);
    if (typed.kind === "formula") {
      typedFormulas[currentSheet]?.set(key, typed.formula);
      grid.row(cell.row)[cell.col] = "";
    } else {
      grid.row(cell.row)[cell.col] = typed.value;
    }
    setEdits((list) => [...list, { sheet: grid.name, ref: cellRef(grid, cell.row, cell.col), value: text }]);
    setRevision((r) => r + 1);
  };

  const save = async () => {
    if (!book || book.failed) return;
    setSaving(true);
    try {
      // The button shows 保存中… before the engine holds the page.
      await nextTask();
      const bytes = saveWorkbookEdits(file.buffer, edits);
      if (alive.current) saveFile(savedWorkbookName(file.name), bytes);
    } catch (error) {
      // A refused save delivers nothing and says why (a table header left empty, …).
      if (alive.current) setMessage(`保存失败：${messageOf(error)}`);
    } finally {
      if (alive.current) setSaving(false);
    }
  };

  const sheets = book?.sheets ?? [];
  return (
    <div style={VIEW_STYLE}>
      <div style={TOOLBAR_STYLE}>
        <button
          class="btn primary"
          disabled={saving || loading || !book || book.failed}
          onClick={save}
          title={edits.length ? `${edits.length} 处修改` : undefined}
        >
          <Save size={16} /> {saving ? "保存中…" : "保存 / 另存为 xlsx"}
        </button>
        {loading && <span style={LOADING_STYLE}>解析中…</span>}
        {message && (
          <span role="alert" style={MESSAGE_STYLE}>
            {message}
          </span>
        )}
        {!loading && book && book.notes.length > 0 && (
          <span style={NOTES_STYLE}>另存为 xlsx 时：{book.notes.join("；")}</span>
        )}
      </div>
      {sheets.length > 1 && (
        <div style={SHEET_BAR_STYLE}>
          {sheets.map((sheet, index) => (
            <button
              key={index}
              class={index === currentSheet ? "btn primary" : "btn"}
              style={{ height: 26, flexShrink: 0 }}
              onClick={() => {
                setCurrentSheet(index);
                setSelected({ row: 0, col: 0 });
              }}
            >
              {sheet.name}
            </button>
          ))}
        </div>
      )}
      {grid && book ? (
        <>
          <FormulaLine
            key={`${currentSheet}:${selected.row}:${selected.col}:${revision}`}
            address={cellRef(grid, selected.row, selected.col)}
            text={editText(selected)}
            onCommit={(text) => commit(selected, text)}
          />
          <SheetGridArea
            key={currentSheet}
            grid={grid}
            styles={book.styles}
            formatter={book.formatter}
            date1904={book.date1904}
            typedFormulas={typedFormulas[currentSheet] ?? new Map()}
            revision={revision}
            selected={selected}
            onSelect={setSelected}
            onCommit={commit}
            editText={editText}
          />
        </>
      ) : (
        <div style={EMPTY_AREA_STYLE} />
      )}
    </div>
  );
}
