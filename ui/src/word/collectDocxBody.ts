// Walks the live Word page into the flat list of body items that the DOCX writer
// serialises: paragraphs (with three heading levels) and simple tables of cell paragraphs.
//
// The walk keeps every word the page shows apart from interface text: loose text
// between blocks becomes its own paragraph, a line break stays a line break, blocks
// inside a block or a cell stay separate paragraphs, and a nested table is written once,
// inside the cell that holds it.
import type { DocxBodyItem, DocxTableItem } from "../engine/word";
import { trimWhiteSpace } from "../shell/text";
import { isPictureNotice } from "./pictureNotice";

/** The paragraph written for a page that holds nothing. */
export const EMPTY_DOCUMENT_TEXT = "（空文档）";

/** Line break inside a paragraph, as the writer takes it. */
export const LINE_BREAK = "\n";

const SPACE_AFTER = 120;

// Elements whose content flows inside a line; any other element starts a block of its own.
const INLINE_TAGS = new Set([
  "a", "abbr", "b", "bdi", "bdo", "big", "br", "cite", "code", "data", "del", "dfn", "em",
  "font", "i", "img", "input", "ins", "kbd", "label", "mark", "q", "s", "samp", "small",
  "span", "strike", "strong", "sub", "sup", "time", "tt", "u", "var", "wbr",
]);

// Never part of the document's text.
const SKIPPED_TAGS = new Set(["script", "style", "template", "noscript", "head", "title"]);

const HEADING_LEVELS: Record<string, 1 | 2 | 3> = { h1: 1, h2: 2, h3: 3 };

type Sink = { paragraph(text: string, level?: 1 | 2 | 3): void; table(el: Element): void };

const tagOf = (el: Element) => el.localName.toLowerCase();

function isSkipped(el: Element): boolean {
  return SKIPPED_TAGS.has(tagOf(el)) || isPictureNotice(el);
}

/** True when something inside `el` (interface text aside) is laid out as a block. */
function holdsBlock(el: Element): boolean {
  for (let child = el.firstElementChild; child; child = child.nextElementSibling) {
    if (isSkipped(child)) continue;
    if (!INLINE_TAGS.has(tagOf(child)) || holdsBlock(child)) return true;
  }
  return false;
}

/** The text of inline content: `br` becomes a line break, pictures and fields give nothing. */
function inlineText(nodes: Node[]): string {
  let text = "";
  const add = (node: Node) => {
    if (node.nodeType === Node.TEXT_NODE || node.nodeType === Node.CDATA_SECTION_NODE) {
      // The page keeps white space as it stands, so a line end in text shows as a line
      // break (Shift+Enter puts one there); vertical tab and form feed (as pasted from
      // Word) break the line too, as `br` does.
      text += (node as CharacterData).data.replace(/\r?\n|[\v\f]/g, LINE_BREAK).replace(/\r/g, " ");
      return;
    }
    if (node.nodeType !== Node.ELEMENT_NODE) return;
    const el = node as Element;
    if (isSkipped(el)) return;
    if (tagOf(el) === "br") {
      text += LINE_BREAK;
      return;
    }
    for (let child = el.firstChild; child; child = child.nextSibling) add(child);
  };
  nodes.forEach(add);
  return text;
}

/**
 * Visits the children of a block in document order. Runs of text and inline elements
 * between blocks form paragraphs of the block's own level; blocks go to their own rules.
 */
function walkBlock(block: Element, level: 1 | 2 | 3 | undefined, sink: Sink): void {
  let run: Node[] = [];
  const flush = () => {
    if (run.length) sink.paragraph(inlineText(run), level);
    run = [];
  };
  for (let child = block.firstChild; child; child = child.nextSibling) {
    if (child.nodeType !== Node.ELEMENT_NODE) {
      run.push(child);
      continue;
    }
    const el = child as Element;
    if (isSkipped(el)) continue;
    const tag = tagOf(el);
    if (INLINE_TAGS.has(tag) && !holdsBlock(el)) {
      run.push(el);
      continue;
    }
    flush();
    if (tag === "table") sink.table(el);
    else walkBlock(el, HEADING_LEVELS[tag] ?? (INLINE_TAGS.has(tag) ? level : undefined), sink);
  }
  flush();
}

/** The rows of this table itself (directly or in its row groups), not of tables nested in it. */
function ownRows(table: Element): Element[] {
  const rows: Element[] = [];
  for (const child of Array.from(table.children)) {
    const tag = tagOf(child);
    if (tag === "tr") rows.push(child);
    else if (tag === "thead" || tag === "tbody" || tag === "tfoot") {
      for (const row of Array.from(child.children)) if (tagOf(row) === "tr") rows.push(row);
    }
  }
  return rows;
}

function ownCells(row: Element): Element[] {
  return Array.from(row.children).filter((c) => tagOf(c) === "td" || tagOf(c) === "th");
}

/** Non-breaking spaces read as ordinary spaces in cells. */
const cellText = (text: string) => trimWhiteSpace(text.replace(/\u00a0/g, " "));

/** The paragraphs of one cell; a table nested in it gives its cells' paragraphs in order. */
function cellParagraphs(cell: Element): string[] {
  const paragraphs: string[] = [];
  const sink: Sink = {
    paragraph(text) {
      const trimmed = cellText(text);
      if (trimmed) paragraphs.push(trimmed);
    },
    table(nested) {
      for (const row of ownRows(nested)) {
        for (const inner of ownCells(row)) {
          paragraphs.push(...cellParagraphs(inner).filter((p) => p !== " "));
        }
      }
    },
  };
  walkBlock(cell, undefined, sink);
  return paragraphs.length ? paragraphs : [" "];
}

function tableItem(table: Element): DocxTableItem | null {
  const rows = ownRows(table)
    .map((row) => ownCells(row).map(cellParagraphs))
    .filter((cells) => cells.length > 0);
  return rows.length ? { kind: "table", rows } : null;
}

/** The body items of the page, in document order; never empty. */
export function collectDocxBody(page: Element): DocxBodyItem[] {
  const items: DocxBodyItem[] = [];
  walkBlock(page, undefined, {
    paragraph(text, level) {
      const trimmed = trimWhiteSpace(text);
      if (!trimmed) return;
      items.push(
        level
          ? { kind: "paragraph", text: trimmed, headingLevel: level, spaceAfter: SPACE_AFTER }
          : { kind: "paragraph", text: trimmed, spaceAfter: SPACE_AFTER },
      );
    },
    table(el) {
      const item = tableItem(el);
      if (item) items.push(item);
    },
  });
  if (!items.length) items.push({ kind: "paragraph", text: EMPTY_DOCUMENT_TEXT });
  return items;
}
