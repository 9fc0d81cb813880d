import { GlobalWorkerOptions, PDFWorker, getDocument, type PDFDocumentProxy } from "pdfjs-dist";
import workerUrl from "pdfjs-dist/build/pdf.worker.min.mjs?url";

// The worker and the renderer's data files (copied into assets/pdfjs/ by the page
// build) are addressed relative to the program, so they come from the asset table
// whatever scheme the page is served from.
const workerSrc = new URL(workerUrl, import.meta.url).href;
GlobalWorkerOptions.workerSrc = workerSrc;

const dataRoot = new URL("pdfjs/", workerSrc);
const dataUrl = (folder: string) => new URL(`${folder}/`, dataRoot).href;

// Each document gets a worker of its own, ended with it, so a document that keeps its
// worker busy is stopped by leaving its tab. One worker is started ahead of need so that
// opening a file does not wait for the worker's script.
let spare: PDFWorker | null = null;

function prepareSpareWorker(): void {
  if (!spare || spare.destroyed) spare = new PDFWorker();
}

function takeWorker(): PDFWorker {
  prepareSpareWorker();
  const worker = spare!;
  spare = null;
  return worker;
}

if (typeof Worker === "function") setTimeout(prepareSpareWorker, 0);

export interface OpenedPdf {
  document: Promise<PDFDocumentProxy>;
  /** Drops the document and ends its worker; safe to call more than once. */
  release(): void;
}

/**
 * Opens a document from bytes that the renderer may take over. No password and no
 * scripting: a document that needs either fails to open or shows its static content.
 * This renderer generates no code at run time (it has no eval option any more), and
 * the page's content security policy forbids it anyway.
 *
 * The worker fetches the data files itself, on every scheme. Left to itself the renderer
 * trusts worker fetches only under http(s); under the host's app:// scheme it would pass
 * character maps, fonts and decoders through the page thread and switch its colour
 * management off altogether, since the colour module and profile are read by the worker
 * alone. The host's scheme answers the worker's requests like the page's.
 */
export function openPdf(bytes: Uint8Array): OpenedPdf {
  const worker = takeWorker();
  const task = getDocument({
    data: bytes,
    worker,
    enableXfa: false,
    cMapUrl: dataUrl("cmaps"),
    cMapPacked: true,
    standardFontDataUrl: dataUrl("standard_fonts"),
    wasmUrl: dataUrl("wasm"),
    iccUrl: dataUrl("iccs"),
    useWorkerFetch: true,
  });
  let released = false;
  return {
    document: task.promise,
    release() {
      if (released) return;
      released = true;
      void task.destroy().finally(() => worker.destroy());
      setTimeout(prepareSpareWorker, 0);
    },
  };
}
