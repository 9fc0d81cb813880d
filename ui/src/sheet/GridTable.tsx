import type { JSX } from "preact";
import { useLayoutEffect, useRef, useState } from "preact/hooks";
import type { CellValue } from "../engine/sheet";
import { cellDisplayText, typedCellValue } from "./cellValue";
import { GRID_CELL_CLASS, installGridStyleSheet } from "./gridCellStyle";
import {
  drawsEveryCell,
  OVERSCAN_COLUMNS,
  OVERSCAN_ROWS,
  visibleWindow,
  type GridWindow,
} from "./gridWindow";

interface GridTableProps {
  rows: CellValue[][];
  onCellChange: (rowIndex: number, columnIndex: number, value: CellValue) => void;
}

// First guesses until a drawn row and column have been measured. A wide table is squeezed
// to the area's width, which leaves each data column at its minimum width.
const ESTIMATED_ROW_HEIGHT = 30;
const ESTIMATED_COLUMN_WIDTH = 80;
const NOTHING: GridWindow = { start: 0, end: 0 };

const GRID_AREA_STYLE: JSX.CSSProperties = {
  flex: 1,
  minHeight: 0,
  overflow: "auto",
  padding: 16,
  background: "var(--muted)",
  position: "relative",
};

const TABLE_STYLE: JSX.CSSProperties = {
  width: "100%",
  borderCollapse: "collapse",
  background: "var(--card)",
  fontSize: 13,
};

const SPACER_CELL_STYLE: JSX.CSSProperties = { padding: 0, border: "none" };

interface Sizes {
  rowHeight: number;
  columnWidth: number;
}

interface Windows {
  rows: GridWindow;
  columns: GridWindow;
}

function windowsFor(
  rowCount: number,
  columnCount: number,
  sizes: Sizes,
  offsetTop: number,
  offsetLeft: number,
  viewportHeight: number,
  viewportWidth: number,
): Windows {
  if (drawsEveryCell(rowCount, columnCount)) {
    return { rows: { start: 0, end: rowCount }, columns: { start: 0, end: columnCount } };
  }
  return {
    rows: visibleWindow(rowCount, sizes.rowHeight, offsetTop, viewportHeight, OVERSCAN_ROWS),
    columns: visibleWindow(
      columnCount,
      sizes.columnWidth,
      offsetLeft,
      viewportWidth,
      OVERSCAN_COLUMNS,
    ),
  };
}

/**
 * The scrolling grid area with the sheet's table. Large sheets draw fields only for the rows and
 * columns near the viewport, with spacer rows and cells standing in for the others, so that the
 * scroll size and the cell positions stay those of the whole sheet. All data columns hold the
 * same kind of field, so they share one width.
 */
export function GridTable({ rows, onCellChange }: GridTableProps) {
  installGridStyleSheet();
  const areaRef = useRef<HTMLDivElement>(null);
  const tableRef = useRef<HTMLTableElement>(null);
  const columnCount = rows.reduce((widest, row) => Math.max(widest, row.length), 0);
  const windowed = !drawsEveryCell(rows.length, columnCount);
  const [sizes, setSizes] = useState<Sizes>({
    rowHeight: ESTIMATED_ROW_HEIGHT,
    columnWidth: ESTIMATED_COLUMN_WIDTH,
  });
  // A large sheet is first drawn without rows: the area's size, measured then, decides how
  // many fields the first drawing of the rows needs.
  const [windows, setWindows] = useState<Windows>(() =>
    windowed
      ? { rows: NOTHING, columns: NOTHING }
      : windowsFor(rows.length, columnCount, sizes, 0, 0, 0, 0),
  );

  // Measures the drawn rows and columns (the spacers must be as large as what they replace)
  // and sets the windows for the viewport, both in one step so that one redraw follows.
  const updateWindows = () => {
    const area = areaRef.current;
    const table = tableRef.current;
    if (!area || !table) return;
    let next = sizes;
    const drawn = table.querySelectorAll<HTMLTableRowElement>("tr[data-row]");
    if (windowed && drawn.length > 0) {
      let { rowHeight, columnWidth } = sizes;
      if (drawn.length >= 2) {
        const first = drawn[0].getBoundingClientRect().top;
        const last = drawn[drawn.length - 1].getBoundingClientRect().top;
        rowHeight = (last - first) / (drawn.length - 1);
      }
      const cells = drawn[0].querySelectorAll<HTMLTableCellElement>("td[data-col]");
      if (cells.length >= 2) {
        const first = cells[0].getBoundingClientRect().left;
        const last = cells[cells.length - 1].getBoundingClientRect().left;
        columnWidth = (last - first) / (cells.length - 1);
      }
      const changed = (a: number, b: number) => a > 0 && Math.abs(a - b) > 0.01;
      if (changed(rowHeight, sizes.rowHeight) || changed(columnWidth, sizes.columnWidth)) {
        next = {
          rowHeight: rowHeight > 0 ? rowHeight : sizes.rowHeight,
          columnWidth: columnWidth > 0 ? columnWidth : sizes.columnWidth,
        };
        setSizes(next);
      }
    }
    // Data columns start after the row-number column.
    const dataLeft = table.offsetLeft + (drawn[0]?.cells[0]?.offsetWidth ?? 0);
    const nextWindows = windowsFor(
      rows.length,
      columnCount,
      next,
      area.scrollTop - table.offsetTop,
      area.scrollLeft - dataLeft,
      area.clientHeight,
      area.clientWidth,
    );
    setWindows((current) =>
      current.rows.start === nextWindows.rows.start &&
      current.rows.end === nextWindows.rows.end &&
      current.columns.start === nextWindows.columns.start &&
      current.columns.end === nextWindows.columns.end
        ? current
        : nextWindows,
    );
  };

  // After every drawing of a large sheet: sheets drawn whole have no spacers and skip the
  // layout this costs.
  useLayoutEffect(() => {
    if (windowed) updateWindows();
  });

  // The observer calls the latest drawing's update, which knows the latest sizes.
  const latestUpdate = useRef(updateWindows);
  latestUpdate.current = updateWindows;
  useLayoutEffect(() => {
    const area = areaRef.current;
    if (!area || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => latestUpdate.current());
    observer.observe(area);
    return () => observer.disconnect();
  }, [rows.length, columnCount]);

  const rowStart = Math.min(windows.rows.start, rows.length);
  const rowEnd = Math.min(windows.rows.end, rows.length);
  const columnStart = windowed ? Math.min(windows.columns.start, columnCount) : 0;
  const columnEnd = windowed ? Math.min(windows.columns.end, columnCount) : columnCount;
  const drawnCells =
    1 + (columnStart > 0 ? 1 : 0) + (columnEnd - columnStart) + (columnEnd < columnCount ? 1 : 0);

  const spacerRow = (rowCount: number, key: string) =>
    rowCount > 0 && (
      <tr key={key} style={{ height: rowCount * sizes.rowHeight }} aria-hidden="true">
        <td colSpan={drawnCells} style={SPACER_CELL_STYLE} />
      </tr>
    );
  const spacerCell = (columns: number, key: string) => {
    const width = columns * sizes.columnWidth;
    return (
      columns > 0 && (
        <td key={key} style={{ ...SPACER_CELL_STYLE, width, minWidth: width }} aria-hidden="true" />
      )
    );
  };

  return (
    <div ref={areaRef} style={GRID_AREA_STYLE} onScroll={updateWindows}>
      <table ref={tableRef} style={TABLE_STYLE}>
        <tbody>
          {spacerRow(rowStart, "before")}
          {rows.slice(rowStart, rowEnd).map((row, offset) => {
            const rowIndex = rowStart + offset;
            return (
              <tr key={rowIndex} data-row={rowIndex}>
                <td class={GRID_CELL_CLASS.rowNumber}>{rowIndex + 1}</td>
                {spacerCell(columnStart, "left")}
                {row.slice(columnStart, columnEnd).map((value, k) => {
                  const columnIndex = columnStart + k;
                  return (
                    <td key={columnIndex} data-col={columnIndex} class={GRID_CELL_CLASS.data}>
                      <input
                        type="text"
                        class={GRID_CELL_CLASS.field}
                        value={cellDisplayText(value)}
                        onInput={(event) => {
                          const field = event.currentTarget;
                          const stored = typedCellValue(field.value);
                          // The field always shows the stored value, even where the stored
                          // value is unchanged and no redraw would touch the field.
                          const shown = cellDisplayText(stored);
                          if (field.value !== shown) field.value = shown;
                          onCellChange(rowIndex, columnIndex, stored);
                        }}
                      />
                    </td>
                  );
                })}
                {spacerCell(columnCount - columnEnd, "right")}
              </tr>
            );
          })}
          {spacerRow(rows.length - rowEnd, "after")}
        </tbody>
      </table>
    </div>
  );
}
