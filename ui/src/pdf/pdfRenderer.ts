import { GlobalWorkerOptions, getDocument, type PDFDocumentLoadingTask } from "pdfjs-dist";
import workerUrl from "pdfjs-dist/build/pdf.worker.min.mjs?url";

// The worker and the renderer's data files (copied into assets/pdfjs/ by the page
// build) are addressed relative to the program, so they come from the asset table
// whatever scheme the page is served from.
const workerSrc = new URL(workerUrl, import.meta.url).href;
GlobalWorkerOptions.workerSrc = workerSrc;

const dataRoot = new URL("pdfjs/", workerSrc);
const dataUrl = (folder: string) => new URL(`${folder}/`, dataRoot).href;

/**
 * Opens a document from bytes that the renderer may take over. No password and no
 * scripting: a document that needs either fails to open or shows its static content.
 * This renderer generates no code at run time (it has no eval option any more), and
 * the page's content security policy forbids it anyway.
 *
 * Under http(s) the renderer's worker fetches the data files itself; under any other
 * scheme it asks the page thread, whose fetch falls back to XMLHttpRequest, which the
 * host's scheme answers. Colour profiles are only read by the worker itself.
 */
export function openPdf(bytes: Uint8Array): PDFDocumentLoadingTask {
  return getDocument({
    data: bytes,
    enableXfa: false,
    cMapUrl: dataUrl("cmaps"),
    cMapPacked: true,
    standardFontDataUrl: dataUrl("standard_fonts"),
    wasmUrl: dataUrl("wasm"),
    iccUrl: dataUrl("iccs"),
  });
}
