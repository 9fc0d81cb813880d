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
