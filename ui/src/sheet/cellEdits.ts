import type { CellValue } from "../engine/sheet";

/** What typed text becomes in the saved workbook, and so what the grid shows for it. */
export type EditedValue =
  | { kind: "formula"; formula: string }
  | { kind: "value"; value: CellValue };

const NUMBER = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?%?$/;

/**
 * Typed text read as spreadsheets read it: "=…" is a formula; a plain number (optional sign,
 * digits, decimal point, exponent; a trailing "%" divides by 100) a number; TRUE or FALSE in
 * any case a boolean; "" clears the cell (null); anything else stays text.
 */
export function editedValue(text: string): EditedValue {
  if (text.startsWith("=")) return { kind: "formula", formula: text.slice(1) };
  if (text === "") return { kind: "value", value: null };
  const trimmed = text.trim();
  if (NUMBER.test(trimmed)) {
    const percent = trimmed.endsWith("%");
    const n = Number(percent ? trimmed.slice(0, -1) : trimmed);
    if (Number.isFinite(n)) return { kind: "value", value: percent ? n / 100 : n };
  }
  const upper = trimmed.toUpperCase();
  if (upper === "TRUE" || upper === "FALSE") return { kind: "value", value: upper === "TRUE" };
  return { kind: "value", value: text };
}

/** The text a cell's field shows while it is edited: its formula, else its stored value. */
export function storedText(value: CellValue, formula: string | undefined, error?: string): string {
  if (formula !== undefined) return `=${formula}`;
  if (error !== undefined) return error;
  if (value === null) return "";
  if (typeof value === "number") return Object.is(value, -0) ? "0" : String(value);
  if (typeof value === "boolean") return value ? "TRUE" : "FALSE";
  return value;
}
