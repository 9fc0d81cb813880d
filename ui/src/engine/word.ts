// Word documents in the engine, as the page sees it: the legacy .doc reader, the
// DOCX-to-HTML converter and the DOCX writer. Bytes cross the bridge once each way;
// lists travel as one JSON text. The engine's failures arrive as Error with its message.
import {
  copyToEngine,
  loadEngine,
  textToEngine,
  withEngineBytes,
  type EngineBytes,
  type EngineModule,
} from "./bridge";
import { convertInEngine } from "./wordConvert";
import { convertOffThread } from "./wordConverter";

/** One block of a legacy document: a paragraph, or a table whose rows have equal lengths. */
export type WordBlock = { type: "p"; text: string } | { type: "table"; rows: string[][] };

/** The page a document is laid out on (points), and what stands around its body. */
export interface DocxLayout {
  /** 0 when the document gives no page size. */
  pageWidthPt: number;
  /** Top, right, bottom, left; 0 where the document says nothing. */
  margins: [number, number, number, number];
  /** The document's default formatting as style attribute text. */
  baseStyle: string;
  /** HTML fragments like the body's; empty when the document has none. */
  header: string;
  footer: string;
  firstHeader: string;
  firstFooter: string;
  /** Those of even pages, where the document gives even pages their own. */
  evenHeader: string;
  evenFooter: string;
}

export const EMPTY_LAYOUT: DocxLayout = {
  pageWidthPt: 0,
  margins: [0, 0, 0, 0],
  baseStyle: "",
  header: "",
  footer: "",
  firstHeader: "",
  firstFooter: "",
  evenHeader: "",
  evenFooter: "",
};

/** The converter's page fragment, what it could not carry over, and the page around it. */
export interface DocxHtml {
  html: string;
  /**
   * The same fragment cut after whole top-level blocks into pieces of about PIECE_BYTES,
   * which can each be parsed on their own; absent where the engine gave no cut points.
   */
  pieces?: string[];
  /**
   * Beside `pieces`: true for a piece that begins with further body rows of the table the
   * piece before it ended in (a long table is cut between rows), so that it parses whole
   * only after "<table><tbody>".
   */
  continuesTable?: boolean[];
  messages: string[];
  /** Absent where no layout is known. */
  layout?: DocxLayout;
}

/** One paragraph of the body. */
export interface DocxParagraphItem {
  kind: "paragraph";
  /** Non-empty and trimmed; "\n" is a line break inside the paragraph. */
  text: string;
  headingLevel?: 1 | 2 | 3;
  /** Space below the paragraph in twentieths of a point; absent for none. */
  spaceAfter?: number;
}

/** One table: rows of cells, each cell a non-empty list of paragraph texts. */
export interface DocxTableItem {
  kind: "table";
  rows: string[][][];
}

export type DocxBodyItem = DocxParagraphItem | DocxTableItem;

type BridgeResult =
  | {
      bytes: Uint8Array;
      messages?: string[];
      layout?: string;
      blockEnds?: number[];
      error?: undefined;
    }
  | { bytes?: undefined; error: string };

interface WordExports extends EngineModule {
  wordReadLegacy(bytes: EngineBytes): BridgeResult;
  wordToHtml(bytes: EngineBytes): BridgeResult;
  wordWriteDocx(json: EngineBytes): BridgeResult;
  wordSave(original: EngineBytes, edited: EngineBytes): BridgeResult;
}

function unwrap(result: BridgeResult): {
  bytes: Uint8Array;
  messages?: string[];
  layout?: string;
  blockEnds?: number[];
} {
  if (result.error !== undefined) throw new Error(result.error);
  return result;
}

async function engine(): Promise<WordExports> {
  return (await loadEngine()) as WordExports;
}

/** Reads a Word 97-2003 compound file. Rejects with the reader's message. */
export async function readLegacyWord(bytes: Uint8Array): Promise<WordBlock[]> {
  const module = await engine();
  const { bytes: json } = unwrap(withEngineBytes(module, bytes, (b) => module.wordReadLegacy(b)));
  return JSON.parse(new TextDecoder().decode(json)) as WordBlock[];
}

/**
 * Converts a .docx package (or a .doc) into the page's HTML fragment. The conversion runs
 * in the converter's worker where the browser gives one, so that a long document does not
 * hold up the page; elsewhere (or when the worker cannot start) on the page's own engine.
 * Rejects with the converter's message.
 */
export async function convertDocxToHtml(bytes: Uint8Array): Promise<DocxHtml> {
  const offThread = await convertOffThread(bytes);
  const result = offThread ?? convertInEngine(await engine(), bytes);
  // Where the last conversion ran, for whoever checks the page (its tests).
  if (typeof document !== "undefined") {
    document.documentElement.dataset.wordConverter = offThread ? "worker" : "page";
  }
  const layout = result.layout
    ? { ...EMPTY_LAYOUT, ...(JSON.parse(result.layout) as Partial<DocxLayout>) }
    : EMPTY_LAYOUT;
  const { pieces, continuesTable } = cutAtBlocks(result.bytes, result.blockEnds, result.rowEnds);
  return { html: pieces.join(""), pieces, continuesTable, messages: result.messages, layout };
}

/** About how much of the fragment's UTF-8 one piece holds (one long block may hold more). */
export const PIECE_BYTES = 48 * 1024;

/**
 * The fragment decoded piece by piece, each piece ending after a whole top-level block or
 * between two body rows of a long table (then the next piece continues that table).
 */
export function cutAtBlocks(
  bytes: Uint8Array,
  blockEnds: number[],
  rowEnds: number[] = [],
): { pieces: string[]; continuesTable: boolean[] } {
  const cuts = [
    ...blockEnds.map((at) => ({ at, inTable: false })),
    ...rowEnds.map((at) => ({ at, inTable: true })),
  ].sort((a, b) => a.at - b.at);
  const decoder = new TextDecoder();
  const pieces: string[] = [];
  const continuesTable: boolean[] = [];
  let start = 0;
  let continuing = false;
  for (const { at, inTable } of cuts) {
    if (at <= start || at > bytes.length) continue;
    if (at - start >= PIECE_BYTES) {
      pieces.push(decoder.decode(bytes.subarray(start, at)));
      continuesTable.push(continuing);
      start = at;
      continuing = inTable;
    }
  }
  if (start < bytes.length) {
    pieces.push(decoder.decode(bytes.subarray(start)));
    continuesTable.push(continuing);
  }
  return { pieces, continuesTable };
}

/** The .docx package of the body items. */
export async function writeDocxPackage(items: DocxBodyItem[]): Promise<Uint8Array> {
  const module = await engine();
  const json = textToEngine(module, JSON.stringify(items));
  try {
    return unwrap(module.wordWriteDocx(json)).bytes;
  } finally {
    json.delete();
  }
}

/**
 * Saves the edited page against the file it came from: a .docx is patched (untouched
 * parts and blocks keep their bytes), a .doc is written anew. `xhtml` is the editable
 * element as XMLSerializer gives it. Rejects with the engine's message.
 */
export async function saveWordDocument(original: Uint8Array, xhtml: string): Promise<Uint8Array> {
  const module = await engine();
  const edited = textToEngine(module, xhtml);
  try {
    const source = copyToEngine(module, original);
    try {
      return unwrap(module.wordSave(source, edited)).bytes;
    } finally {
      source.delete();
    }
  } finally {
    edited.delete();
  }
}
