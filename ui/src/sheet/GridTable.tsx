import type { JSX } from "preact";
import { useLayoutEffect, useRef, useState } from "preact/hooks";
import type { CellValue } from "../engine/sheet";
import { cellDisplayText, typedCellValue } from "./cellValue";
import { CELL_FIELD_STYLE, gridCellStyle } from "./gridCellStyle";
import { FULL_RENDER_ROW_LIMIT, visibleRowWindow, type RowWindow } from "./rowWindow";

interface GridTableProps {
  rows: CellValue[][];
  onCellChange: (rowIndex: number, columnIndex: number, value: CellValue) => void;
}

// A first guess until a drawn row has been measured.
const ESTIMATED_ROW_HEIGHT = 28;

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

/**
 * The scrolling grid area with the sheet's table. Long sheets draw fields only for the rows
 * near the viewport, with spacer rows standing in for the others, so that the scroll height
 * and the row positions stay those of the whole sheet.
 */
export function GridTable({ rows, onCellChange }: GridTableProps) {
  const areaRef = useRef<HTMLDivElement>(null);
  const tableRef = useRef<HTMLTableElement>(null);
  const [rowHeight, setRowHeight] = useState(ESTIMATED_ROW_HEIGHT);
  const [rowWindow, setRowWindow] = useState<RowWindow>(() =>
    visibleRowWindow(rows.length, ESTIMATED_ROW_HEIGHT, 0, 800),
  );

  const updateWindow = () => {
    const area = areaRef.current;
    const table = tableRef.current;
    if (!area || !table) return;
    const offset = area.scrollTop - table.offsetTop;
    const next = visibleRowWindow(rows.length, rowHeight, offset, area.clientHeight);
    setRowWindow((current) =>
      current.start === next.start && current.end === next.end ? current : next,
    );
  };

  // Measure the drawn rows: the spacers must be as tall as the rows they replace. Short
  // sheets have no spacers and skip the layout this costs.
  const windowed = rows.length > FULL_RENDER_ROW_LIMIT;
  useLayoutEffect(() => {
    if (!windowed) return;
    const drawn = tableRef.current?.querySelectorAll<HTMLTableRowElement>("tr[data-row]");
    if (drawn && drawn.length >= 2) {
      const first = drawn[0].getBoundingClientRect().top;
      const last = drawn[drawn.length - 1].getBoundingClientRect().top;
      const measured = (last - first) / (drawn.length - 1);
      if (measured > 0 && Math.abs(measured - rowHeight) > 0.01) setRowHeight(measured);
    }
  });

  useLayoutEffect(() => {
    updateWindow();
    const area = areaRef.current;
    if (!area || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => updateWindow());
    observer.observe(area);
    return () => observer.disconnect();
  }, [rows.length, rowHeight]);

  const start = Math.min(rowWindow.start, rows.length);
  const end = Math.min(rowWindow.end, rows.length);
  const columnCount = rows.reduce((widest, row) => Math.max(widest, row.length), 0);

  const spacer = (rowCount: number, key: string) =>
    rowCount > 0 && (
      <tr key={key} style={{ height: rowCount * rowHeight }} aria-hidden="true">
        <td colSpan={columnCount + 1} style={SPACER_CELL_STYLE} />
      </tr>
    );

  return (
    <div ref={areaRef} style={GRID_AREA_STYLE} onScroll={updateWindow}>
      <table ref={tableRef} style={TABLE_STYLE}>
        <tbody>
          {spacer(start, "before")}
          {rows.slice(start, end).map((row, offset) => {
            const rowIndex = start + offset;
            return (
              <tr key={rowIndex} data-row={rowIndex}>
                <td style={gridCellStyle("rowNumber")}>{rowIndex + 1}</td>
                {row.map((value, columnIndex) => (
                  <td key={columnIndex} style={gridCellStyle("data")}>
                    <input
                      type="text"
                      style={CELL_FIELD_STYLE}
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
                ))}
              </tr>
            );
          })}
          {spacer(rows.length - end, "after")}
        </tbody>
      </table>
    </div>
  );
}
