// How a cell's text is fitted into its box: the font it is measured in, turned text, and
// General numbers shortened for a narrow column.
import type { JSX } from "preact";
import type { CellStyleView } from "../engine/sheetView";
import { pointsToPx } from "./gridGeometry";

/** The canvas font of a cell style, for measuring its texts. */
export function fontOf(style: CellStyleView | undefined): string {
  const px = style ? pointsToPx(style.size) : 13.33;
  const family = style ? `"${style.font.replace(/["\\]/g, "")}", sans-serif` : "sans-serif";
  return `${style?.bold ? "bold " : ""}${style?.italic ? "italic " : ""}${px}px ${family}`;
}

export const indentPx = (style: CellStyleView | undefined) => (style?.indent ? style.indent * 9 : 0);

/**
 * Turned text: 1–90 degrees up, 91–180 down by the value less 90, 255 letters stacked one
 * under another.
 */
export function rotatedCss(rotation: number): JSX.CSSProperties {
  if (rotation === 255) return { writingMode: "vertical-rl", textOrientation: "upright", whiteSpace: "pre" };
  const degrees = rotation <= 90 ? -rotation : rotation - 90;
  return { display: "inline-block", transform: `rotate(${degrees}deg)`, whiteSpace: "pre" };
}

/**
 * A General number shown with fewer digits, as spreadsheets do in a narrow column: its
 * decimals rounded away one by one (a number in E notation keeps fewer mantissa digits)
 * until `fits`; null when no shorter form fits.
 */
export function shorterGeneral(text: string, fits: (text: string) => boolean): string | null {
  const m = /^(-?)(\d*)\.(\d+)(E[+-]\d+)?$/.exec(text);
  if (!m) return null;
  const [, sign, whole, decimals, exponent = ""] = m;
  for (let keep = decimals.length - 1; keep >= 0; keep--) {
    const rounded = Number(`${whole || "0"}.${decimals}`).toFixed(keep);
    let shown = `${sign}${rounded}`.replace(/(\.\d*?)0+$/, "$1").replace(/\.$/, "");
    if (shown === "-0") shown = "0";
    shown += exponent;
    if (fits(shown)) return shown;
  }
  return null;
}


/**
 * The width of a number's text in ems as spreadsheet fonts draw it: a digit 7 px at 11 points
 * (the unit column widths are counted in), separators about half that, letters (month names,
 * E, AM/PM) a little more, wide scripts a whole em. Whether a number fits its column is judged by this rather than by the page's fallback
 * font, so that a workbook shows "###" where its own fonts would.
 */
export function numberTextEms(text: string): number {
  let ems = 0;
  for (const ch of text) {
    const code = ch.codePointAt(0)!;
    if (code >= 0x2e80) ems += 1;
    else if (code >= 0x30 && code <= 0x39) ems += 0.477;
    else if (".,:; '".includes(ch)) ems += 0.25;
    else if ("-+/()".includes(ch)) ems += 0.3;
    else ems += 0.55;
  }
  return ems;
}

/** At least the width of a text in ems: wide scripts 0.9 em a character, others 0.3. */
export function leastTextEms(text: string): number {
  let ems = 0;
  for (const ch of text) ems += ch.codePointAt(0)! >= 0x2e80 ? 0.9 : 0.3;
  return ems;
}
