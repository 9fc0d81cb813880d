// Presentations in the engine, as the page sees it. Opening copies the file into the
// engine once; the slides stay there under a handle and each drawing is asked for when it
// is shown. Saving copies the package in once and takes the new package out once.
import { loadEngine, withEngineBytes, type EngineBytes, type EngineModule } from "./bridge";
import { drawingElement } from "./slide-svg";
import { registerTextMeasurer } from "./slides-measure";

type OpenResult =
  | {
      handle: number;
      W: number;
      H: number;
      legacy: boolean;
      /** UTF-8 JSON {runs, bgColors}: a view of the engine's memory, read at once. */
      texts: Uint8Array;
      error?: undefined;
    }
  | { error: string };

interface SlideTexts {
  runs: string[][];
  bgColors: string[];
}

type BytesResult = { bytes: Uint8Array; error?: undefined } | { bytes?: undefined; error: string };

interface SlidesExports extends EngineModule {
  slidesOpen(bytes: EngineBytes): OpenResult;
  slidesDrawingUtf8(handle: number, index: number): Uint8Array;
  slidesSharedDrawingUtf8(handle: number, index: number): Uint8Array;
  /** Picture N of the shared drawings: bytes viewing the engine's memory, read at once. */
  slidesPicture(handle: number, n: number): { type: string; bytes: Uint8Array<ArrayBuffer> } | null;
  slidesClose(handle: number): void;
  slidesReplaceTexts(bytes: EngineBytes, runs: string[][]): BytesResult;
}

/** A presentation held by the engine until close(). */
export interface OpenedPresentation {
  /** Slide size in EMU. */
  W: number;
  H: number;
  /** Read as a legacy .ppt: texts only, no editable texts, never saved. */
  legacy: boolean;
  /** Each slide's editable texts, in the order the save writes them back. */
  runs: string[][];
  /** Each slide's background colour. */
  bgColors: string[];
  /**
   * SVG markup of one slide, standing alone (pictures inline), "" for an index out of
   * range or a closed presentation.
   */
  drawing(index: number): string;
  /**
   * One slide as an element for the page, its pictures shared with the other slides: each
   * picture's bytes become one blob URL for the whole deck. Null where drawing gives "".
   */
  drawingElement(index: number): SVGSVGElement | null;
  /** Lets the engine drop the slides and revokes the pictures' URLs. Further drawings are "". */
  close(): void;
}

/** The picture types a drawing may show, as the engine hands them over. */
const PICTURE_TYPES = new Set(["image/png", "image/jpeg", "image/gif", "image/bmp", "image/webp"]);

let measurerInstalled = false;
const utf8 = new TextDecoder();

async function slidesEngine(): Promise<SlidesExports> {
  const engine = (await loadEngine()) as SlidesExports;
  if (!measurerInstalled) {
    measurerInstalled = true;
    registerTextMeasurer(engine);
  }
  return engine;
}

/**
 * Opens a presentation: a compound file as a legacy .ppt, anything else as a .pptx
 * package. Rejects with the engine's message.
 */
export async function openPresentation(bytes: Uint8Array): Promise<OpenedPresentation> {
  const engine = await slidesEngine();
  // The texts are read before anything else can call into the engine and move its memory.
  const [result, texts] = withEngineBytes(engine, bytes, (b) => {
    const opened = engine.slidesOpen(b);
    if (opened.error !== undefined) return [opened, undefined] as const;
    return [opened, JSON.parse(utf8.decode(opened.texts)) as SlideTexts] as const;
  });
  if (result.error !== undefined || !texts) throw new Error(result.error);
  const { handle } = result;
  const { runs, bgColors } = texts;
  let open = true;
  const pictures = new Map<number, string | undefined>();
  const pictureUrl = (n: number) => {
    if (!pictures.has(n)) {
      const picture = engine.slidesPicture(handle, n);
      // Blob copies the bytes out of the engine's memory at once.
      const ok = picture !== null && PICTURE_TYPES.has(picture.type);
      pictures.set(n, ok ? URL.createObjectURL(new Blob([picture.bytes], { type: picture.type })) : undefined);
    }
    return pictures.get(n);
  };
  return {
    W: result.W,
    H: result.H,
    legacy: result.legacy,
    runs,
    bgColors,
    // Decoded before anything else can call into the engine and move its memory.
    drawing: (index) => (open ? utf8.decode(engine.slidesDrawingUtf8(handle, index)) : ""),
    drawingElement: (index) =>
      open ? drawingElement(utf8.decode(engine.slidesSharedDrawingUtf8(handle, index)), pictureUrl) : null,
    close: () => {
      if (!open) return;
      open = false;
      engine.slidesClose(handle);
      for (const url of pictures.values()) if (url !== undefined) URL.revokeObjectURL(url);
      pictures.clear();
    },
  };
}

// A surrogate without its partner. Turned into UTF-8 on the way into the engine, it would
// be joined with the character after it into one unrelated character.
const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

/**
 * The package with slide i's editable texts replaced by runs[i]. Lone surrogates (only
 * pasted text holds them) are dropped, as the package cannot hold them. Rejects with the
 * engine's message.
 */
export async function replaceSlideTexts(bytes: Uint8Array, runs: string[][]): Promise<Uint8Array> {
  const engine = await slidesEngine();
  const texts = runs.map((slide) => slide.map((text) => text.replace(LONE_SURROGATE, "")));
  const result = withEngineBytes(engine, bytes, (b) => engine.slidesReplaceTexts(b, texts));
  if (result.error !== undefined) throw new Error(result.error);
  return result.bytes;
}
