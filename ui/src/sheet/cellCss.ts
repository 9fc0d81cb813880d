import type { JSX } from "preact";
import type { BorderSide, CellStyleView } from "../engine/sheetView";
import { diagonalImage, patternImage } from "./fillPatterns";
import { pointsToPx } from "./gridGeometry";

/** CSS border for a workbook's line style. */
export function borderCss([style, color]: BorderSide): string {
  switch (style) {
    case "medium":
      return `2px solid ${color}`;
    case "thick":
      return `3px solid ${color}`;
    case "double":
      return `3px double ${color}`;
    case "dashed":
    case "mediumDashed":
    case "dashDot":
    case "mediumDashDot":
    case "slantDashDot":
      return `${style.startsWith("medium") ? 2 : 1}px dashed ${color}`;
    case "dotted":
    case "hair":
    case "dashDotDot":
    case "mediumDashDotDot":
      return `1px dotted ${color}`;
    default:
      return `1px solid ${color}`;
  }
}

/** A font name from a file, quoted for CSS; a name that could break the quoting is left out. */
function fontFamily(name: string): string {
  const clean = name.replace(/["\\\n\r]/g, "");
  return clean ? `"${clean}", sans-serif` : "sans-serif";
}

export type ValueKind = "number" | "text" | "boolean" | "error" | "empty";

const JUSTIFY: Record<string, string> = {
  left: "flex-start",
  center: "center",
  centerContinuous: "center",
  right: "flex-end",
  fill: "flex-start",
  justify: "flex-start",
  distributed: "center",
};

/**
 * The CSS of a cell in a given style. General alignment puts numbers right, booleans and
 * errors in the middle and texts left, as spreadsheets do.
 */
export function cellCss(style: CellStyleView | undefined, kind: ValueKind): JSX.CSSProperties {
  const css: JSX.CSSProperties = {};
  if (!style) {
    if (kind === "number") css.justifyContent = "flex-end";
    if (kind === "boolean" || kind === "error") css.justifyContent = "center";
    return css;
  }
  css.fontSize = `${pointsToPx(style.size).toFixed(2)}px`;
  css.fontFamily = fontFamily(style.font);
  if (style.bold) css.fontWeight = "bold";
  if (style.italic) css.fontStyle = "italic";
  const lines = [style.underline ? "underline" : "", style.strike ? "line-through" : ""]
    .filter(Boolean)
    .join(" ");
  if (lines) css.textDecoration = lines;
  if (style.underline === "double") css.textDecorationStyle = "double";
  if (style.color) css.color = style.color;
  if (style.fill) css.backgroundColor = style.fill;
  // Diagonal lines over the pattern, both over the background colour.
  const images = [
    style.diagonalUp && diagonalImage(style.diagonalUp, "up"),
    style.diagonalDown && diagonalImage(style.diagonalDown, "down"),
    style.pattern && style.patternColor && patternImage(style.pattern, style.patternColor),
  ].filter((image): image is string => Boolean(image));
  if (images.length) css.backgroundImage = images.join(", ");
  if (style.left) css.borderLeft = borderCss(style.left);
  if (style.right) css.borderRight = borderCss(style.right);
  if (style.top) css.borderTop = borderCss(style.top);
  if (style.bottom) css.borderBottom = borderCss(style.bottom);
  const h = style.h;
  css.justifyContent = h
    ? JUSTIFY[h]
    : kind === "number"
      ? "flex-end"
      : kind === "boolean" || kind === "error"
        ? "center"
        : "flex-start";
  if (h === "justify" || h === "distributed") css.textAlign = "justify";
  if (h === "center" || h === "centerContinuous") css.textAlign = "center";
  if (h === "right") css.textAlign = "right";
  if (style.v === "top") css.alignItems = "flex-start";
  else if (style.v === "center" || style.v === "justify" || style.v === "distributed")
    css.alignItems = "center";
  if (style.wrap) {
    css.whiteSpace = "pre-wrap";
    css.overflowWrap = "anywhere";
  }
  if (style.indent) {
    const indent = `${style.indent * 9 + 3}px`;
    if (h === "right") css.paddingRight = indent;
    else css.paddingLeft = indent;
  }
  return css;
}
