// Fills the Word page from a file's bytes through the engine's converter, which reads a
// compound file (.doc) and a package (.docx) into the same fragment.
import { convertDocxToHtml, type DocxHtml, type DocxLayout } from "../engine/word";
import { isCompoundFile } from "../shell/files";
import { watchPictures } from "./pictureNotice";
import { cleanFragment, parseFragment, safeFragment } from "./safeFragment";
import { safeStyle, stylePropertiesFor } from "./safeStyle";

export const FAILURE_PREFIX = "解析失败";

// How many of the converter's messages the note names; the rest are counted.
const NOTE_MESSAGES = 3;

/** The partial-conversion note, naming what the page could not show. */
export function partialNote(messages: string[]): string {
  const named = messages.slice(0, NOTE_MESSAGES).join("；");
  const more = messages.length > NOTE_MESSAGES ? `；另有 ${messages.length - NOTE_MESSAGES} 项` : "";
  return `部分内容未能在页面显示：${named}${more}`;
}

export const legacyFailureNote = (message: string) =>
  `${FAILURE_PREFIX}：旧版 Word 97-2003 二进制格式（.doc）读取失败（${message}）。` +
  "请用 Word/WPS 打开后「另存为 .docx」再打开。";

const messageOf = (e: unknown) => (e instanceof Error ? e.message : String(e));

/** The converter on a compound file (.doc): its failures read as the legacy note. */
async function convertLegacy(buffer: Uint8Array): Promise<DocxHtml> {
  try {
    return await convertDocxToHtml(buffer);
  } catch (e) {
    throw new Error(legacyFailureNote(messageOf(e)).slice(FAILURE_PREFIX.length + 1));
  }
}

// How much of a long document goes on the page at a time: the first part comfortably more
// than a screen, each later one little enough for the browser to lay out within a few
// frames, so the page shows and scrolls while the rest is added.
const FIRST_PART = { characters: 6000, nodes: 80 };
const LATER_PART = { characters: 40000, nodes: 400 };

// What one later part may cost from going on the page to its frame being painted (our
// parse and check, then the browser's style and layout of it): later parts grow or shrink
// towards it, within these bounds, so that no frame holds the page for long on a slow or
// busy machine and a fast one is not held back. Every frame also costs the browser a share
// that grows with the page (painting properties of what is already on it), so parts never
// shrink below half: more, smaller parts would make the whole take far longer.
const PART_BUDGET_MS = 50;
const SMALLEST_PART = 0.5;
const LARGEST_PART = 2;

/** The size of the next part from the cost of the last one (scale of LATER_PART). */
export function nextPartScale(scale: number, spentMs: number): number {
  const ratio = Math.min(2, Math.max(0.5, PART_BUDGET_MS / Math.max(spentMs, 1)));
  return Math.min(LARGEST_PART, Math.max(SMALLEST_PART, scale * ratio));
}

const scaled = (scale: number) => ({
  characters: Math.round(LATER_PART.characters * scale),
  nodes: Math.max(1, Math.round(LATER_PART.nodes * scale)),
});

// A table with more rows than this goes on the page in row parts.
const ROWS_AT_ONCE = 40;

/**
 * What is still to go on the page: the rest of the content, and the rows of a long table
 * whose start is already on its way (`rowsFrom` in the content, `rowsTo` its counterpart).
 */
interface Feed {
  content: DocumentFragment;
  rowsFrom: Element | null;
  rowsTo: Element | null;
  /** Where the rows of the table last put on their way go (null after any other node). */
  lastRows: Element | null;
  /** Checks nodes on their way to the page (content that was parsed but not yet checked). */
  check?: (holder: DocumentFragment) => void;
  /** The next piece of the document, parsed when the content before it has gone on. */
  nextPiece?: () => Piece | null;
}

/** A parsed piece; one that continues a table starts with a table holding only its rows. */
interface Piece {
  content: DocumentFragment;
  continuesTable: boolean;
}

/** `node` in a fragment of its own, checked when the feed asks for it. */
function checked(feed: Feed, ...nodes: Node[]): DocumentFragment {
  const holder = feed.content.ownerDocument.createDocumentFragment();
  holder.append(...nodes);
  feed.check?.(holder);
  return holder;
}

function hasMore(feed: Feed): boolean {
  if (feed.rowsFrom?.firstElementChild || feed.content.hasChildNodes()) return true;
  const piece = feed.nextPiece?.();
  if (!piece) return false;
  feed.content = piece.content;
  // Rows that continue the table the last piece ended in go on into that table.
  const rows = piece.content.firstElementChild;
  if (piece.continuesTable && rows instanceof HTMLTableElement && feed.lastRows) {
    rows.remove();
    feed.rowsFrom = rows.tBodies[0] ?? rows;
    feed.rowsTo = feed.lastRows;
  }
  return true;
}

/**
 * The start of a long table: the table with its columns and head but without its body
 * rows, which follow part by part (`feed` remembers where they come from and go).
 */
function tableShell(table: HTMLTableElement, feed: Feed): HTMLTableElement {
  const shell = table.cloneNode(false) as HTMLTableElement;
  for (const head of Array.from(table.children)) {
    if (head.localName === "colgroup" || head.localName === "thead") shell.append(head);
  }
  const body = table.querySelector(":scope > tbody");
  if (body) {
    const bodyShell = body.cloneNode(false) as Element;
    shell.append(bodyShell);
    feed.rowsFrom = body;
    feed.rowsTo = bodyShell;
  } else {
    feed.rowsFrom = table;
    feed.rowsTo = shell;
  }
  return shell;
}

/**
 * Moves the next nodes of the feed onto their way to the page, up to the given amount of
 * text or number of nodes (at least one while any is left): top-level nodes into the part
 * it answers, rows of a long table straight into that table, wherever it now stands.
 */
function takePart(
  feed: Feed,
  size: { characters: number; nodes: number },
): DocumentFragment {
  const part = feed.content.ownerDocument.createDocumentFragment();
  let characters = 0;
  let nodes = 0;
  while (characters < size.characters && nodes < size.nodes) {
    const row = feed.rowsFrom?.firstElementChild;
    if (row && feed.rowsTo) {
      characters += row.textContent?.length ?? 0;
      nodes += 1 + (row.childElementCount >> 2);
      feed.rowsTo.append(checked(feed, row));
      continue;
    }
    feed.rowsFrom = feed.rowsTo = null;
    if (!feed.content.firstChild) {
      if (!hasMore(feed)) break;
      continue;
    }
    const node = feed.content.firstChild;
    nodes++;
    if (node instanceof HTMLTableElement && node.rows.length > ROWS_AT_ONCE) {
      node.remove();
      part.append(checked(feed, tableShell(node, feed)));
      feed.lastRows = feed.rowsTo;
      continue;
    }
    characters += node.textContent?.length ?? 0;
    feed.lastRows =
      node instanceof HTMLTableElement ? (node.tBodies[node.tBodies.length - 1] ?? node) : null;
    part.append(checked(feed, node));
  }
  return part;
}

// Resolves once the browser has had a chance to paint what is on the page (a frame, then a
// task), or after a short wait when no frame comes (a window that is not shown).
function afterPaint(): Promise<void> {
  return new Promise((done) => {
    const fallback = setTimeout(done, 200);
    requestAnimationFrame(() =>
      setTimeout(() => {
        clearTimeout(fallback);
        done();
      }, 0),
    );
  });
}

/**
 * Puts `content` on the page in parts: the first screen's worth at once (then `shown` is
 * called), the rest a part per painted frame, since laying out a few hundred pages takes the
 * browser a second and the first screen need not wait for it, nor the frames in between.
 * Each part is sized from what the last one cost.
 * Answers false when `stillWanted` turned false before all of it was on.
 */
async function showInParts(
  page: HTMLElement,
  content: DocumentFragment,
  stillWanted: () => boolean,
  shown: () => void,
  check?: (holder: DocumentFragment) => void,
  nextPiece?: () => Piece | null,
): Promise<boolean> {
  const feed: Feed = { content, rowsFrom: null, rowsTo: null, lastRows: null, check, nextPiece };
  page.replaceChildren(takePart(feed, FIRST_PART));
  shown();
  let scale = 1;
  let appendedAt: number | undefined;
  while (hasMore(feed)) {
    await afterPaint();
    if (!stillWanted()) return false;
    const now = performance.now();
    if (appendedAt !== undefined) scale = nextPartScale(scale, now - appendedAt);
    appendedAt = now;
    page.append(takePart(feed, scaled(scale)));
  }
  return true;
}

/** Where the view shows what stands around the body, and how it sizes the page. */
export interface PageFrame {
  /** Read-only boxes above and below the page; emptied by each load. */
  header: HTMLElement;
  footer: HTMLElement;
  /** Style properties (camel case) for the page: its width, margins and base formatting. */
  setPageStyle(style: Record<string, string>): void;
}

const camelCase = (name: string) => name.replace(/-([a-z])/g, (_, c: string) => c.toUpperCase());

/** The page's width, margins and base formatting from the document, checked like the body's. */
export function pageStyle(layout: DocxLayout): Record<string, string> {
  const style: Record<string, string> = {};
  const base = safeStyle(layout.baseStyle, stylePropertiesFor("p")!);
  for (const declaration of base ? base.split(";") : []) {
    const colon = declaration.indexOf(":");
    style[camelCase(declaration.slice(0, colon))] = declaration.slice(colon + 1);
  }
  const points = (value: number) => (value > 0 && value <= 1584 ? `${value}pt` : "");
  const width = points(layout.pageWidthPt);
  if (width) style.maxWidth = width;
  const [top, right, bottom, left] = layout.margins.map(points);
  if (top && right && bottom && left) {
    Object.assign(style, { paddingTop: top, paddingRight: right, paddingBottom: bottom, paddingLeft: left });
  }
  return style;
}

/** Fills a header or footer box: each fragment under its caption, read-only. */
function fillMargin(box: HTMLElement, parts: [caption: string, html: string][]): void {
  const doc = box.ownerDocument;
  box.replaceChildren();
  for (const [caption, html] of parts) {
    if (!html) continue;
    const label = doc.createElement("div");
    label.className = "ov-docx-margin-caption";
    label.textContent = caption;
    const content = safeFragment(doc, html);
    watchPictures(content);
    box.append(label, content);
  }
}

function showLayout(frame: PageFrame | undefined, layout: DocxLayout): void {
  if (!frame) return;
  frame.setPageStyle(pageStyle(layout));
  fillMargin(frame.header, [
    ["首页页眉（只读）", layout.firstHeader],
    ["页眉（只读）", layout.header],
    ["偶数页页眉（只读）", layout.evenHeader],
  ]);
  fillMargin(frame.footer, [
    ["页脚（只读）", layout.footer],
    ["偶数页页脚（只读）", layout.evenFooter],
    ["首页页脚（只读）", layout.firstFooter],
  ]);
}

function clearLayout(frame: PageFrame | undefined): void {
  if (!frame) return;
  frame.setPageStyle({});
  frame.header.replaceChildren();
  frame.footer.replaceChildren();
}

/**
 * Reads the file into `page` and answers the note to show once the whole document is on
 * the page, which a long document reaches in parts; `shown` is called once the first part
 * is on the page, or the failure is known. Nothing changes once `stillWanted` answers false
 * (the view has gone or moved on to another file).
 */
export async function loadWordPage(
  buffer: Uint8Array,
  page: HTMLElement,
  stillWanted: () => boolean,
  shown: () => void = () => {},
  frame?: PageFrame,
): Promise<string> {
  const doc = page.ownerDocument;
  clearLayout(frame);
  // A .doc becomes the same fragment a .docx does; only its failure note differs.
  const convert = isCompoundFile(buffer) ? convertLegacy : convertDocxToHtml;
  try {
    const { html, pieces, continuesTable, messages, layout } = await convert(buffer);
    if (!stillWanted()) return "";
    // Parsed a piece at a time and checked a part at a time, on its way to the page, so
    // that no single task of the page has to handle a long document whole.
    const waiting = pieces?.length ? [...pieces] : [html];
    let index = 0;
    const nextPiece = (): Piece | null => {
      const piece = waiting.shift();
      if (piece === undefined) return null;
      const continues = continuesTable?.[index++] ?? false;
      const content = parseFragment(doc, continues ? `<table><tbody>${piece}` : piece);
      watchPictures(content);
      return { content, continuesTable: continues };
    };
    if (layout) showLayout(frame, layout);
    const all = await showInParts(
      page,
      nextPiece()!.content,
      stillWanted,
      shown,
      cleanFragment,
      nextPiece,
    );
    return all && messages.length ? partialNote(messages) : "";
  } catch (e) {
    shown();
    return `${FAILURE_PREFIX}：${messageOf(e)}`;
  }
}
