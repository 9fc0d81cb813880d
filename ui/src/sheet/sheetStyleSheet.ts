import type { JSX } from "preact";

/** Class names of the sheet grid; their rules are one style sheet, put into the page once. */
export const SHEET_CLASS = {
  area: "ov-sheet-area",
  content: "ov-sheet-content",
  topLayer: "ov-sheet-top",
  leftLayer: "ov-sheet-left",
  cornerLayer: "ov-sheet-corner-layer",
  corner: "ov-sheet-corner",
  cell: "ov-sheet-cell",
  columnHeader: "ov-sheet-col",
  rowHeader: "ov-sheet-row",
  selection: "ov-sheet-selection",
  editor: "ov-sheet-editor",
} as const;

// The sheet is paper: white with black text in both themes, as the workbook's own colours
// are meant to be read on it. Headers and frames use the theme's tokens.
const RULES = `
.${SHEET_CLASS.area}{flex:1;min-height:0;overflow:auto;position:relative;background:#fff;outline:none}
.${SHEET_CLASS.content}{position:relative}
.${SHEET_CLASS.topLayer},.${SHEET_CLASS.leftLayer},.${SHEET_CLASS.cornerLayer}{height:0;overflow:visible}
.${SHEET_CLASS.topLayer}{position:sticky;top:0;z-index:3}
.${SHEET_CLASS.leftLayer}{position:sticky;left:0;z-index:2}
.${SHEET_CLASS.cornerLayer}{position:sticky;top:0;left:0;z-index:4}
.${SHEET_CLASS.cell}{position:absolute;box-sizing:border-box;display:flex;align-items:flex-end;overflow:hidden;white-space:pre;padding:0 3px;border-right:1px solid #dadce0;border-bottom:1px solid #dadce0;background:#fff;color:#000;font:13.33px "Calibri","Carlito","DejaVu Sans",sans-serif;line-height:1.2}
.${SHEET_CLASS.columnHeader},.${SHEET_CLASS.rowHeader},.${SHEET_CLASS.corner}{position:absolute;box-sizing:border-box;display:flex;align-items:center;justify-content:center;overflow:hidden;background:var(--muted);color:var(--muted-fg);border-right:1px solid var(--border);border-bottom:1px solid var(--border);font-size:12px;user-select:none}
.${SHEET_CLASS.corner}{left:0;top:0}
.${SHEET_CLASS.selection}{position:absolute;box-sizing:border-box;border:2px solid var(--primary);pointer-events:none;z-index:1}
.${SHEET_CLASS.editor}{position:absolute;box-sizing:border-box;z-index:2;border:2px solid var(--primary);padding:0 2px;resize:none;overflow:hidden;white-space:pre;font:13.33px "Calibri","Carlito","DejaVu Sans",sans-serif;background:#fff;color:#000;outline:none}
`;

let installed: HTMLStyleElement | undefined;

/** Puts the grid's rules into the page once: hundreds of cells share them. */
export function installSheetStyleSheet(): void {
  if (installed?.isConnected) return;
  installed = document.createElement("style");
  installed.textContent = RULES;
  document.head.append(installed);
}

// Each distinct cell style becomes one rule, so that a cell sets only its box inline and the
// browser applies a style's dozen properties from a shared rule. Rules are kept for the page's
// life; past the limit, further styles stay inline.
const STYLE_CLASS_LIMIT = 4000;
let styleRules: HTMLStyleElement | undefined;
const styleClasses = new Map<string, string | null>();

const cssName = (key: string) => key.replace(/[A-Z]/g, (c) => `-${c.toLowerCase()}`);

/**
 * The class of a cell style's CSS, made when first asked for; null where no rule can carry it
 * (the cell then takes the CSS inline).
 */
export function cellStyleClass(css: JSX.CSSProperties): string | null {
  if (!styleRules?.isConnected) {
    styleRules = document.createElement("style");
    document.head.append(styleRules);
    styleClasses.clear();
  }
  const key = JSON.stringify(css);
  let name = styleClasses.get(key);
  if (name !== undefined) return name;
  name = null;
  const sheet = styleRules.sheet;
  if (sheet && styleClasses.size < STYLE_CLASS_LIMIT) {
    const candidate = `ov-sheet-s${styleClasses.size}`;
    try {
      // Two classes, so that the rule outweighs the cell's base rule wherever it stands.
      const at = sheet.insertRule(`.${SHEET_CLASS.cell}.${candidate}{}`, sheet.cssRules.length);
      const rule = sheet.cssRules[at] as CSSStyleRule;
      for (const [property, value] of Object.entries(css)) {
        if (value !== undefined && value !== null) rule.style.setProperty(cssName(property), String(value));
      }
      name = candidate;
    } catch {
      name = null;
    }
  }
  styleClasses.set(key, name);
  return name;
}
