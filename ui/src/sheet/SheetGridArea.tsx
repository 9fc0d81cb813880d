import type { ComponentChildren, JSX } from "preact";
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import type { CellFormatter, CellStyleView } from "../engine/sheetView";
import { cellCss } from "./cellCss";
import { cellDisplay, type CellDisplay } from "./cellDisplay";
import {
  axisOf,
  axisSize,
  axisTotal,
  columnWidths,
  frozenWithin,
  gridMerges,
  itemsIn,
  pointsToPx,
  rowHeights,
  type Axis,
  type GridMerge,
} from "./gridGeometry";
import { cellStyleClass, installSheetStyleSheet, SHEET_CLASS } from "./sheetStyleSheet";
import {
  fontOf,
  indentPx,
  leastTextEms,
  numberTextEms,
  rotatedCss,
  shorterGeneral,
} from "./cellFit";
import { textWidth } from "./textWidth";
import { columnName, styleIdAt, type SheetGrid } from "./sheetModel";

/** A cell of the grid: 0-based row and column within the sheet's used range. */
export interface GridCell {
  row: number;
  col: number;
}

interface SheetGridAreaProps {
  grid: SheetGrid;
  styles: CellStyleView[];
  formatter: CellFormatter | null;
  date1904: boolean;
  /** Formulas typed in this session, by cell key: shown as typed until saved. */
  typedFormulas: Map<number, string>;
  /** Changes whenever a cell of the grid changes, so that drawn texts are made again. */
  revision: number;
  selected: GridCell;
  onSelect: (cell: GridCell) => void;
  /** The user finished editing a cell with this text. */
  onCommit: (cell: GridCell, text: string) => void;
  /** The text a cell's field starts with when editing begins. */
  editText: (cell: GridCell) => string;
}

/** How far a cell's text runs on over its empty neighbours, and where it is cut. */
interface Spill {
  left: number;
  right: number;
  clip: string | null;
}
const NO_SPILL: Spill = { left: 0, right: 0, clip: null };

const HEADER_HEIGHT = 20;
const NOTHING = { start: 0, end: 0 };
const OVERSCAN = 4;

interface Viewport {
  top: number;
  left: number;
  width: number;
  height: number;
}

/** A cell style's class names and whatever CSS no class carries. */
interface CellLook {
  className: string;
  inline: JSX.CSSProperties;
}

interface Editing extends GridCell {
  text: string;
}

/**
 * A sheet drawn as its workbook lays it out: column letters and the workbook's own row numbers,
 * column widths and row heights, cell styles, merged cells and frozen panes. Only the cells near
 * the viewport are drawn, each placed by the running sums of the sizes before it, so large
 * sheets cost what the screen shows.
 */
export function SheetGridArea(props: SheetGridAreaProps) {
  installSheetStyleSheet();
  const { grid, styles, formatter, date1904, typedFormulas, revision, selected } = props;
  const areaRef = useRef<HTMLDivElement>(null);
  // Unknown until the still empty area is measured: the first cells drawn are those it
  // shows, laid out once, rather than a guess's that would be laid out and then replaced.
  const [viewport, setViewport] = useState<Viewport | null>(null);
  const [editing, setEditing] = useState<Editing | null>(null);

  const rowCount = grid.rowCount;
  const colCount = grid.width;
  const rows = useMemo(
    () => axisOf(rowHeights(grid.layout, grid.firstRow, rowCount)),
    [grid, rowCount],
  );
  const cols = useMemo(
    () => axisOf(columnWidths(grid.layout, grid.firstCol, colCount)),
    [grid, colCount],
  );
  const merges = useMemo(
    () => gridMerges(grid.layout, grid.firstRow, grid.firstCol, rowCount, colCount),
    [grid, rowCount, colCount],
  );
  const frozen = frozenWithin(grid.layout, grid.firstRow, grid.firstCol, rowCount, colCount);
  const lastRowNumber = grid.firstRow + rowCount;
  const headerWidth = Math.max(36, 9 * String(lastRowNumber).length + 14);
  const frozenHeight = rows.offsets[frozen.rows];
  const frozenWidth = cols.offsets[frozen.cols];

  // A workbook has few styles over many cells: their look is made once per style and kind,
  // as a class where the page allows it.
  const lookCache = useMemo(() => new Map<string, CellLook>(), [styles]);
  const lookOf = (styleId: number, kind: CellDisplay["kind"]) => {
    const cacheKey = `${styleId}:${kind}`;
    let look = lookCache.get(cacheKey);
    if (!look) {
      const css = cellCss(styles[styleId], kind);
      const className = cellStyleClass(css);
      look = className
        ? { className: `${SHEET_CLASS.cell} ${className}`, inline: {} }
        : { className: SHEET_CLASS.cell, inline: css };
      lookCache.set(cacheKey, look);
    }
    return look;
  };

  // Texts are formatted once per cell and drawing; edits and new grids start afresh.
  const displays = useMemo(() => new Map<number, CellDisplay>(), [grid, revision, formatter]);
  const displayOf = (r: number, c: number) => {
    const key = r * colCount + c;
    let d = displays.get(key);
    if (!d) {
      d = cellDisplay(grid, styles, formatter, date1904, r, c, typedFormulas.get(key));
      displays.set(key, d);
    }
    return d;
  };

  const measure = () => {
    const area = areaRef.current;
    if (!area) return;
    const next = {
      top: area.scrollTop,
      left: area.scrollLeft,
      width: area.clientWidth,
      height: area.clientHeight,
    };
    setViewport((v) =>
      v &&
      v.top === next.top && v.left === next.left && v.width === next.width && v.height === next.height
        ? v
        : next,
    );
  };
  useLayoutEffect(() => {
    measure();
    const area = areaRef.current;
    if (!area || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(area);
    return () => observer.disconnect();
  }, []);

  // A new sheet starts at its top-left corner, with nothing being edited.
  useEffect(() => {
    setEditing(null);
    areaRef.current?.scrollTo?.(0, 0);
  }, [grid]);

  // The scrolling part shows what the headers and frozen panes leave free.
  const rowWindow = viewport
    ? itemsIn(rows, viewport.top + frozenHeight, viewport.height - HEADER_HEIGHT - frozenHeight, OVERSCAN)
    : NOTHING;
  const colWindow = viewport
    ? itemsIn(cols, viewport.left + frozenWidth, viewport.width - headerWidth - frozenWidth, OVERSCAN)
    : NOTHING;
  const bodyRows = range(Math.max(rowWindow.start, frozen.rows), rowWindow.end);
  const bodyCols = range(Math.max(colWindow.start, frozen.cols), colWindow.end);
  const frozenRows = viewport ? range(0, frozen.rows) : [];
  const frozenCols = viewport ? range(0, frozen.cols) : [];

  const cellBox = (r: number, c: number, merge?: GridMerge) => ({
    left: headerWidth + cols.offsets[c],
    top: HEADER_HEIGHT + rows.offsets[r],
    width: merge ? cols.offsets[c + merge.cols] - cols.offsets[c] : axisSize(cols, c),
    height: merge ? rows.offsets[r + merge.rows] - rows.offsets[r] : axisSize(rows, r),
  });

  const styleAt = (r: number, c: number) => styles[styleIdAt(grid, r, c)];

  const drawCells = (rowList: number[], colList: number[]): ComponentChildren[] => {
    if (rowList.length === 0 || colList.length === 0) return [];
    const r0 = rowList[0];
    const r1 = rowList[rowList.length - 1];
    const c0 = colList[0];
    const c1 = colList[colList.length - 1];
    // Merged ranges over this block: drawn once, from the first of their cells in view.
    const covered = new Set<number>();
    const anchors = new Map<number, GridMerge>();
    for (const m of merges) {
      if (m.row > r1 || m.row + m.rows - 1 < r0 || m.col > c1 || m.col + m.cols - 1 < c0) continue;
      for (let r = Math.max(m.row, r0); r < m.row + m.rows && r <= r1; r++) {
        for (let c = Math.max(m.col, c0); c < m.col + m.cols && c <= c1; c++) {
          covered.add(r * colCount + c);
        }
      }
      anchors.set(Math.max(m.row, r0) * colCount + Math.max(m.col, c0), m);
    }
    const out: ComponentChildren[] = [];
    for (const r of rowList) {
      if (axisSize(rows, r) === 0) continue;
      for (const c of colList) {
        const key = r * colCount + c;
        const merge = anchors.get(key);
        if (covered.has(key) && !merge) continue;
        if (axisSize(cols, c) === 0 && !merge) continue;
        // A merged range shows its top-left cell's content over the whole range.
        const box = merge ? cellBox(merge.row, merge.col, merge) : cellBox(r, c);
        const sr = merge ? merge.row : r;
        const sc = merge ? merge.col : c;
        out.push(drawCell(sr, sc, box, merge ? NO_SPILL : spillOf(r, c, box.width, covered)));
      }
    }
    return out;
  };

  // A text too long for its cell runs on over empty cells, as in spreadsheets: to the right
  // when aligned left, to the left when aligned right, and evenly both ways when centred.
  const emptyAndPlain = (r: number, c: number, covered: Set<number>) => {
    if (covered.has(r * colCount + c) || displayOf(r, c).kind !== "empty") return false;
    const style = styleAt(r, c);
    return !style || (!style.fill && !style.pattern && !style.left && !style.right && !style.top && !style.bottom);
  };
  const spillOf = (r: number, c: number, width: number, covered: Set<number>): Spill => {
    const d = displayOf(r, c);
    const style = styleAt(r, c);
    if (d.kind !== "text" || !d.text || style?.wrap || style?.shrink || style?.rotation) return NO_SPILL;
    const h = style?.h ?? "left";
    const centred = h === "center" || h === "centerContinuous";
    if (h !== "left" && h !== "right" && !centred) return NO_SPILL;
    const fontPx = style ? pointsToPx(style.size) : 13.33;
    if (leastTextEms(d.text) * fontPx < width - 6) return NO_SPILL;
    const needed = textWidth(d.text.replace(/[\r\n]+/g, " "), fontOf(style));
    if (needed === null || needed <= width - 6) return NO_SPILL;
    const room = (step: number, wanted: number) => {
      let extra = 0;
      for (let next = c + step, n = 0; next >= 0 && next < colCount && n < 30 && extra < wanted; next += step, n++) {
        if (!emptyAndPlain(r, next, covered)) break;
        extra += axisSize(cols, next);
      }
      return extra;
    };
    const over = needed + 6 - width;
    if (h === "left") return { left: 0, right: room(1, over), clip: null };
    if (h === "right") return { left: room(-1, over), right: 0, clip: null };
    // Centred on its own cell: the box grows evenly and is cut where one side has no room.
    const left = room(-1, over / 2);
    const right = room(1, over / 2);
    const even = Math.max(left, right);
    if (even === 0) return NO_SPILL;
    return { left: even, right: even, clip: `inset(0 ${even - right}px 0 ${even - left}px)` };
  };

  const drawCell = (
    r: number,
    c: number,
    cellBoxIn: { left: number; top: number; width: number; height: number },
    spill: Spill,
  ) => {
    const key = r * colCount + c;
    const d = displayOf(r, c);
    const styleId = styleIdAt(grid, r, c);
    const style = styles[styleId];
    const spills = spill.left > 0 || spill.right > 0;
    const box = spills
      ? { ...cellBoxIn, left: cellBoxIn.left - spill.left, width: cellBoxIn.width + spill.left + spill.right }
      : cellBoxIn;
    const look = lookOf(styleId, d.kind);
    const css: JSX.CSSProperties = { ...look.inline, ...box };
    if (d.color) css.color = d.color;
    // Over the empty cells it runs on, and above their grid lines.
    if (spills) css.zIndex = 1;
    if (spill.clip) css.clipPath = spill.clip;
    let text = style?.wrap ? d.text : d.text.replace(/[\r\n]+/g, " ");
    const rotation = style?.rotation ?? 0;
    if (text && !style?.wrap && rotation === 0 && (d.kind === "number" || style?.shrink)) {
      const fitted = fitText(text, d.kind, style, cellBoxIn.width - 6 - indentPx(style));
      text = fitted.text;
      if (fitted.fontPx !== undefined) css.fontSize = `${fitted.fontPx.toFixed(2)}px`;
    }
    return (
      <div key={key} class={look.className} data-row={r} data-col={c} style={css}>
        {rotation ? <span style={rotatedCss(rotation)}>{text}</span> : text}
      </div>
    );
  };

  // A number that does not fit its column shows as "###" (General numbers first lose
  // decimals); a cell set to shrink makes its text smaller instead.
  const fitText = (
    text: string,
    kind: CellDisplay["kind"],
    style: CellStyleView | undefined,
    room: number,
  ): { text: string; fontPx?: number } => {
    const fontPx = style ? pointsToPx(style.size) : 13.33;
    if (kind === "number" && !style?.shrink) {
      const fits = (t: string) => numberTextEms(t) * fontPx <= room;
      if (fits(text)) return { text };
      if (!style?.format && formatter) {
        const shorter = shorterGeneral(text, fits);
        if (shorter !== null) return { text: shorter };
      }
      return { text: "#".repeat(Math.max(1, Math.floor(room / (fontPx * 0.477)))) };
    }
    // A shrinking cell fits what the page draws: the text is measured in its font.
    if (leastTextEms(text) * fontPx <= room) return { text };
    const width = textWidth(text, fontOf(style));
    if (width === null || width <= room) return { text };
    return { text, fontPx: Math.max(1, (fontPx * room) / width) };
  };

  const columnHeaders = (colList: number[]) =>
    colList.map((c) => (
      <div
        key={`c${c}`}
        class={SHEET_CLASS.columnHeader}
        data-col-header={c}
        style={{
          left: headerWidth + cols.offsets[c],
          top: 0,
          width: axisSize(cols, c),
          height: HEADER_HEIGHT,
          display: axisSize(cols, c) === 0 ? "none" : undefined,
        }}
      >
        {columnName(grid.firstCol + c)}
      </div>
    ));
  const rowHeaders = (rowList: number[]) =>
    rowList.map((r) => (
      <div
        key={`r${r}`}
        class={SHEET_CLASS.rowHeader}
        data-row-header={r}
        style={{
          left: 0,
          top: HEADER_HEIGHT + rows.offsets[r],
          width: headerWidth,
          height: axisSize(rows, r),
          display: axisSize(rows, r) === 0 ? "none" : undefined,
        }}
      >
        {grid.firstRow + r + 1}
      </div>
    ));

  // The selection frame and the field of the cell being edited, in the layer of that cell.
  const selectedMerge = merges.find(
    (m) =>
      selected.row >= m.row &&
      selected.row < m.row + m.rows &&
      selected.col >= m.col &&
      selected.col < m.col + m.cols,
  );
  const overlays = (inRows: boolean, inCols: boolean) => {
    const frozenRow = selected.row < frozen.rows;
    const frozenCol = selected.col < frozen.cols;
    if (frozenRow !== inRows || frozenCol !== inCols) return null;
    const anchor = selectedMerge ?? { row: selected.row, col: selected.col, rows: 1, cols: 1 };
    const box = cellBox(anchor.row, anchor.col, anchor);
    const isEditing = editing && editing.row === selected.row && editing.col === selected.col;
    return (
      <>
        <div class={SHEET_CLASS.selection} style={box} />
        {isEditing && (
          // A text area, so that texts with line breaks are edited whole (Alt+Enter adds one).
          <textarea
            class={SHEET_CLASS.editor}
            style={{ ...box, minWidth: box.width }}
            value={editing.text}
            ref={(field) => {
              if (field && document.activeElement !== field) field.focus();
            }}
            onInput={(e) => setEditing({ ...editing, text: e.currentTarget.value })}
            onKeyDown={(e) => {
              if (e.key === "Enter" && e.altKey) {
                e.preventDefault();
                const field = e.currentTarget;
                const at = field.selectionStart ?? field.value.length;
                const text = `${field.value.slice(0, at)}\n${field.value.slice(field.selectionEnd ?? at)}`;
                setEditing({ ...editing, text });
              } else if (e.key === "Enter" || e.key === "Tab") {
                e.preventDefault();
                finishEditing(true);
                move(e.key === "Enter" ? (e.shiftKey ? -1 : 1) : 0, e.key === "Tab" ? (e.shiftKey ? -1 : 1) : 0);
              } else if (e.key === "Escape") {
                e.preventDefault();
                finishEditing(false);
              }
              e.stopPropagation();
            }}
            onBlur={() => finishEditing(true)}
          />
        )}
      </>
    );
  };

  const finishEditing = (keep: boolean) => {
    setEditing((current) => {
      if (current && keep) props.onCommit({ row: current.row, col: current.col }, current.text);
      return null;
    });
    areaRef.current?.focus({ preventScroll: true });
  };

  const startEditing = (text?: string) =>
    setEditing({ ...selected, text: text ?? props.editText(selected) });

  const scrollIntoView = (cell: GridCell) => {
    const area = areaRef.current;
    if (!area) return;
    if (cell.row >= frozen.rows) {
      const top = rows.offsets[cell.row] - frozenHeight;
      const bottom = rows.offsets[cell.row + 1] + HEADER_HEIGHT - area.clientHeight;
      if (area.scrollTop > top) area.scrollTop = top;
      else if (area.scrollTop < bottom) area.scrollTop = bottom;
    }
    if (cell.col >= frozen.cols) {
      const left = cols.offsets[cell.col] - frozenWidth;
      const right = cols.offsets[cell.col + 1] + headerWidth - area.clientWidth;
      if (area.scrollLeft > left) area.scrollLeft = left;
      else if (area.scrollLeft < right) area.scrollLeft = right;
    }
  };

  const move = (dRow: number, dCol: number) => {
    if (dRow === 0 && dCol === 0) return;
    const next = {
      row: clamp(selected.row + dRow, 0, rowCount - 1),
      col: clamp(selected.col + dCol, 0, colCount - 1),
    };
    props.onSelect(next);
    scrollIntoView(next);
  };

  const cellOf = (target: EventTarget | null): GridCell | null => {
    const el = (target as HTMLElement | null)?.closest?.<HTMLElement>("[data-row][data-col]");
    if (!el) return null;
    return { row: Number(el.dataset.row), col: Number(el.dataset.col) };
  };

  const onKeyDown = (e: KeyboardEvent) => {
    if (editing) return;
    const arrows: Record<string, [number, number]> = {
      ArrowUp: [-1, 0],
      ArrowDown: [1, 0],
      ArrowLeft: [0, -1],
      ArrowRight: [0, 1],
      Tab: [0, e.shiftKey ? -1 : 1],
    };
    if (arrows[e.key]) {
      e.preventDefault();
      move(...arrows[e.key]);
    } else if (e.key === "Enter" || e.key === "F2") {
      e.preventDefault();
      startEditing();
    } else if (e.key === "Delete" || e.key === "Backspace") {
      e.preventDefault();
      props.onCommit(selected, "");
    } else if (e.key.length === 1 && !e.ctrlKey && !e.metaKey && !e.altKey) {
      e.preventDefault();
      startEditing(e.key);
    }
  };

  const totalWidth = headerWidth + axisTotal(cols);
  const totalHeight = HEADER_HEIGHT + axisTotal(rows);
  const leftLayerWidth = headerWidth + frozenWidth;

  return (
    <div
      ref={areaRef}
      class={SHEET_CLASS.area}
      tabIndex={0}
      onScroll={measure}
      onKeyDown={onKeyDown}
      onMouseDown={(e) => {
        const cell = cellOf(e.target);
        if (!cell) return;
        if (editing && (editing.row !== cell.row || editing.col !== cell.col)) finishEditing(true);
        props.onSelect(cell);
      }}
      onDblClick={(e) => {
        const cell = cellOf(e.target);
        if (cell) setEditing({ ...cell, text: props.editText(cell) });
      }}
    >
      <div class={SHEET_CLASS.content} style={{ width: totalWidth, height: totalHeight }}>
        {/* Frozen rows and the column letters stay at the top while scrolling down. */}
        <div class={SHEET_CLASS.topLayer} style={{ width: totalWidth }}>
          {columnHeaders(range(colWindow.start, colWindow.end).filter((c) => c >= frozen.cols))}
          {drawCells(frozenRows, bodyCols)}
          {overlays(true, false)}
        </div>
        {/* Frozen columns and the row numbers stay at the left while scrolling right. */}
        <div class={SHEET_CLASS.leftLayer} style={{ width: leftLayerWidth }}>
          {rowHeaders(bodyRows)}
          {drawCells(bodyRows, frozenCols)}
          {overlays(false, true)}
        </div>
        <div class={SHEET_CLASS.cornerLayer} style={{ width: leftLayerWidth }}>
          <div class={SHEET_CLASS.corner} style={{ width: headerWidth, height: HEADER_HEIGHT }} />
          {columnHeaders(frozenCols)}
          {rowHeaders(frozenRows)}
          {drawCells(frozenRows, frozenCols)}
          {overlays(true, true)}
        </div>
        {drawCells(bodyRows, bodyCols)}
        {overlays(false, false)}
      </div>
    </div>
  );
}

function range(start: number, end: number): number[] {
  const out: number[] = [];
  for (let i = start; i < end; i++) out.push(i);
  return out;
}

const clamp = (v: number, lo: number, hi: number) => Math.min(Math.max(v, lo), hi);

export type { Axis };
