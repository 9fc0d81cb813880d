import { Save } from "lucide-preact";
import type { JSX } from "preact";
import { useCallback, useEffect, useState } from "preact/hooks";
import type { CellValue } from "../engine/sheet";
import { saveFile } from "../shell/save";
import type { DocumentViewProps } from "../shell/types";
import { useAlive } from "../shell/useAlive";
import { TOOLBAR_STYLE, VIEW_STYLE } from "../shell/viewFrame";
import { GridTable } from "./GridTable";
import { readSheetGrids, withCellValue, writeSheetGrids, type SheetGrid } from "./sheetGrid";

const LOADING_STYLE: JSX.CSSProperties = { fontSize: 12, color: "var(--muted-fg)" };

const SHEET_BAR_STYLE: JSX.CSSProperties = {
  display: "flex",
  gap: 2,
  padding: "4px 12px",
  background: "var(--card)",
  borderBottom: "1px solid var(--border)",
  flexShrink: 0,
};

const EMPTY_AREA_STYLE: JSX.CSSProperties = {
  flex: 1,
  minHeight: 0,
  overflow: "auto",
  padding: 16,
  background: "var(--muted)",
};

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/** The workbook as editable grids of values, one sheet at a time, saved as an .xlsx package. */
export function WorkbookGridView({ file }: DocumentViewProps) {
  const [grids, setGrids] = useState<SheetGrid[]>([]);
  const [currentSheet, setCurrentSheet] = useState(0);
  const [loading, setLoading] = useState(true);
  const [saving, setSaving] = useState(false);
  // Work still running when the view goes away must change nothing.
  const alive = useAlive();

  useEffect(() => {
    let current = true;
    setLoading(true);
    readSheetGrids(file.buffer.slice()).then(async (read) => {
      // Drawing the grid waits for a task of its own, so that reading and drawing a large
      // workbook do not hold the page in one piece.
      await nextTask();
      if (!current) return;
      setGrids(read);
      setCurrentSheet(0);
      setLoading(false);
    });
    return () => {
      current = false;
    };
  }, [file]);

  const setCell = useCallback(
    (sheetIndex: number, rowIndex: number, columnIndex: number, value: CellValue) =>
      setGrids((current) => withCellValue(current, sheetIndex, rowIndex, columnIndex, value)),
    [],
  );

  const save = async () => {
    setSaving(true);
    try {
      const bytes = await writeSheetGrids(grids);
      if (alive.current) saveFile(file.name, bytes);
    } catch {
      // A refused workbook delivers nothing and shows nothing.
    } finally {
      if (alive.current) setSaving(false);
    }
  };

  const grid = grids[currentSheet];
  return (
    <div style={VIEW_STYLE}>
      <div style={TOOLBAR_STYLE}>
        <button class="btn primary" disabled={saving} onClick={save}>
          <Save size={16} /> {saving ? "保存中…" : "保存 / 另存为 xlsx"}
        </button>
        {loading && <span style={LOADING_STYLE}>解析中…</span>}
      </div>
      {grids.length > 1 && (
        <div style={SHEET_BAR_STYLE}>
          {grids.map((sheet, index) => (
            <button
              key={index}
              class={index === currentSheet ? "btn primary" : "btn"}
              style={{ height: 26 }}
              onClick={() => setCurrentSheet(index)}
            >
              {sheet.name}
            </button>
          ))}
        </div>
      )}
      {grid ? (
        <GridTable
          key={currentSheet}
          rows={grid.rows}
          onCellChange={(rowIndex, columnIndex, value) =>
            setCell(currentSheet, rowIndex, columnIndex, value)
          }
        />
      ) : (
        <div style={EMPTY_AREA_STYLE} />
      )}
    </div>
  );
}
