// The formatting a Word document may bring onto the page: a closed list of style
// properties, each with values of one checked form (numbers with a unit, #rrggbb colours,
// keywords, one quoted font family). Any other declaration is dropped, so a document's
// formatting never becomes style sheet text of its own (no url(), expression(), position,
// display, ...).

const LENGTH = /^-?\d{1,4}(\.\d{1,3})?(pt|px|em|%)$/;
const POSITIVE_LENGTH = /^\d{1,4}(\.\d{1,3})?(pt|px|em|%)$/;
const COLOUR = /^#[0-9a-f]{6}$/i;
// One family name in quotes, with nothing in it that could end the string or the value.
const FONT_FAMILY = /^('[^'"\\;(){}<>]{1,64}'|"[^'"\\;(){}<>]{1,64}")$/;

const TEXT_PROPERTIES: Record<string, RegExp> = {
  "font-family": FONT_FAMILY,
  "font-size": /^\d{1,4}(\.\d{1,3})?(pt|px|em|%)$/,
  color: COLOUR,
  "background-color": COLOUR,
  "text-align": /^(left|center|right|justify)$/,
  "margin-left": LENGTH,
  "text-indent": LENGTH,
  "margin-top": POSITIVE_LENGTH,
  "margin-bottom": POSITIVE_LENGTH,
  "line-height": /^\d{1,4}(\.\d{1,3})?(pt|px)?$/,
  "font-weight": /^(normal|bold|[1-9]00)$/,
  "font-style": /^(normal|italic)$/,
  "text-decoration": /^(none|underline|line-through|underline line-through)$/,
  "text-transform": /^(none|uppercase)$/,
  "font-variant": /^(normal|small-caps)$/,
};

// One border side: none, or a width in points, a line style and a colour.
const BORDER = /^(none|\d{1,2}(\.\d{1,3})?pt (solid|double|dotted|dashed) #[0-9a-f]{6})$/i;

// Table cells may also carry their width, alignment, shading and borders.
const CELL_PROPERTIES: Record<string, RegExp> = {
  ...TEXT_PROPERTIES,
  width: POSITIVE_LENGTH,
  "vertical-align": /^(top|middle|bottom)$/,
  "border-top": BORDER,
  "border-right": BORDER,
  "border-bottom": BORDER,
  "border-left": BORDER,
};

// A table laid out from its grid: its width in points and fixed layout; each column its
// share of the table.
const TABLE_PROPERTIES: Record<string, RegExp> = {
  width: /^\d{1,4}pt$/,
  "table-layout": /^fixed$/,
};
const COLUMN_PROPERTIES: Record<string, RegExp> = {
  width: /^\d{1,3}(\.\d{1,3})?%$/,
};

/** Which properties an element may carry; none for elements not listed. */
export function stylePropertiesFor(tag: string): Record<string, RegExp> | undefined {
  if (tag === "td" || tag === "th") return CELL_PROPERTIES;
  if (tag === "table") return TABLE_PROPERTIES;
  if (tag === "col") return COLUMN_PROPERTIES;
  if (/^(p|h[1-6]|li|span)$/.test(tag)) return TEXT_PROPERTIES;
  return undefined;
}

/** Splits style text into declarations, keeping quoted strings whole (a ";" may stand inside one). */
function declarations(style: string): [string, string][] {
  const out: [string, string][] = [];
  let i = 0;
  while (i < style.length) {
    const colon = style.indexOf(":", i);
    if (colon < 0) break;
    const name = style.slice(i, colon).trim().toLowerCase();
    let j = colon + 1;
    let quote = "";
    while (j < style.length) {
      const c = style[j];
      if (quote) {
        if (c === "\\") j++;
        else if (c === quote) quote = "";
      } else if (c === "'" || c === '"') quote = c;
      else if (c === ";") break;
      j++;
    }
    out.push([name, style.slice(colon + 1, j).trim()]);
    i = j + 1;
  }
  return out;
}

/**
 * The declarations of `style` that `allowed` accepts, as style text; empty when none.
 * Names are compared in lower case; a value is used only whole, exactly as checked.
 */
export function safeStyle(style: string, allowed: Record<string, RegExp>): string {
  // Documents repeat a few styles on thousands of elements: each is checked once.
  const known = checked.get(allowed);
  const found = known?.get(style);
  if (found !== undefined) return found;
  const result = checkStyle(style, allowed);
  if (known && known.size < 5000) known.set(style, result);
  return result;
}

const checked = new Map<Record<string, RegExp>, Map<string, string>>([
  [TEXT_PROPERTIES, new Map()],
  [CELL_PROPERTIES, new Map()],
  [TABLE_PROPERTIES, new Map()],
  [COLUMN_PROPERTIES, new Map()],
]);

function checkStyle(style: string, allowed: Record<string, RegExp>): string {
  const kept: string[] = [];
  for (const [name, value] of declarations(style)) {
    const check = Object.hasOwn(allowed, name) ? allowed[name] : undefined;
    if (check?.test(value)) kept.push(`${name}:${value}`);
  }
  return kept.join(";");
}
