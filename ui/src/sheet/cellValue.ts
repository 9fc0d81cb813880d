import type { CellValue } from "../engine/sheet";
import { trimWhiteSpace } from "../shell/text";

const DECIMAL_NUMERAL = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?$/;
const PREFIXED_INTEGER = /^0(?:[xX][0-9a-fA-F]+|[oO][0-7]+|[bB][01]+)$/;

/** The nearest double to a numeral, or null when the text is not one. */
function numeralValue(numeral: string): number | null {
  if (DECIMAL_NUMERAL.test(numeral)) return Number(numeral);
  // BigInt keeps every digit, and its conversion rounds to the nearest double, so long
  // hexadecimal, octal and binary numerals come out right too.
  if (PREFIXED_INTEGER.test(numeral)) {
    return Number(BigInt(numeral.slice(0, 2).toLowerCase() + numeral.slice(2)));
  }
  return null;
}

/**
 * The value stored for text typed into a cell: a number when the trimmed text is a decimal,
 * hexadecimal, octal or binary numeral, else the text itself, unchanged. A numeral too large
 * for a double stays text: the workbook format has no infinite number.
 */
export function typedCellValue(text: string): CellValue {
  const value = numeralValue(trimWhiteSpace(text));
  return value !== null && Number.isFinite(value) ? value : text;
}

/**
 * The text a field shows for a value. Numbers use the shortest decimal that reads back as the
 * same double (String's rule: plain from 1e-6 up to below 1e21, exponent with sign otherwise);
 * negative zero keeps its sign, since "0" would read back as a different double. Line breaks
 * cannot stand in a single-line field and are left out.
 */
export function cellDisplayText(value: CellValue): string {
  if (value === null) return "";
  if (typeof value === "number") return Object.is(value, -0) ? "-0" : String(value);
  if (typeof value === "boolean") return value ? "true" : "false";
  return value.replace(/[\r\n]/g, "");
}
