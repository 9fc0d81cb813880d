import type { JSX } from "preact";

type Style = JSX.CSSProperties;

const SHARED: Style = {
  border: "1px solid var(--border)",
  minWidth: 80,
  maxWidth: 320,
};

const ROW_NUMBER_CELL: Style = {
  ...SHARED,
  padding: "2px 8px",
  background: "var(--muted)",
  color: "var(--muted-fg)",
  textAlign: "center",
};

const DATA_CELL: Style = {
  ...SHARED,
  padding: 0,
  background: "var(--card)",
  color: "var(--fg)",
  textAlign: "left",
};

/** Style of a row-number cell or a data cell of the grid table. */
export function gridCellStyle(kind: "rowNumber" | "data"): Style {
  return kind === "rowNumber" ? ROW_NUMBER_CELL : DATA_CELL;
}

/** The borderless single-line field inside a data cell. */
export const CELL_FIELD_STYLE: Style = {
  width: "100%",
  border: "none",
  background: "transparent",
  color: "inherit",
  font: "inherit",
  outline: "none",
  padding: "4px 6px",
  display: "block",
};

/** Class names that carry the rules above, as the grid table applies them. */
export const GRID_CELL_CLASS = {
  rowNumber: "ov-grid-row-number",
  data: "ov-grid-cell",
  field: "ov-grid-field",
} as const;

function cssDeclarations(style: Style): string {
  return Object.entries(style)
    .map(([key, value]) => {
      const name = key.replace(/[A-Z]/g, (c) => `-${c.toLowerCase()}`);
      return `${name}:${typeof value === "number" && value !== 0 ? `${value}px` : String(value)}`;
    })
    .join(";");
}

/** The rules above as one style sheet for the grid's class names. */
export function gridStyleSheet(): string {
  return [
    `.${GRID_CELL_CLASS.rowNumber}{${cssDeclarations(gridCellStyle("rowNumber"))}}`,
    `.${GRID_CELL_CLASS.data}{${cssDeclarations(gridCellStyle("data"))}}`,
    `.${GRID_CELL_CLASS.field}{${cssDeclarations(CELL_FIELD_STYLE)}}`,
  ].join("\n");
}

let installed: HTMLStyleElement | undefined;

/**
 * Puts the grid's style sheet into the page once. A grid draws hundreds of fields at once; with
 * shared class rules it spares the page a style attribute to set and parse on every cell.
 */
export function installGridStyleSheet(): void {
  if (installed?.isConnected) return;
  installed = document.createElement("style");
  installed.textContent = gridStyleSheet();
  document.head.append(installed);
}
