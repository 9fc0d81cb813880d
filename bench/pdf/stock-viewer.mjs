// The renderer's own generic viewer components, opened on bytes handed over by the bench.
import * as pdfjsLib from "/pdfjs/build/pdf.mjs";

globalThis.pdfjsLib = pdfjsLib;
const { EventBus, PDFLinkService, PDFViewer } = await import("/pdfjs/web/pdf_viewer.mjs");
pdfjsLib.GlobalWorkerOptions.workerSrc = "/pdfjs/build/pdf.worker.min.mjs";

const eventBus = new EventBus();
const linkService = new PDFLinkService({ eventBus });
const viewer = new PDFViewer({
  container: document.getElementById("viewerContainer"),
  eventBus,
  linkService,
});
linkService.setViewer(viewer);
eventBus.on("pagesinit", () => (viewer.currentScaleValue = "1.6"));

const times = { start: 0, firstPage: 0, pagesLoaded: 0 };
eventBus.on("pagerendered", () => (times.firstPage ||= performance.now()));
eventBus.on("pagesloaded", () => (times.pagesLoaded = performance.now()));

window.benchTimes = times;
window.openDocument = async (bytes) => {
  times.start = performance.now();
  const doc = await pdfjsLib.getDocument({
    data: bytes,
    cMapUrl: "/pdfjs/cmaps/",
    standardFontDataUrl: "/pdfjs/standard_fonts/",
    wasmUrl: "/pdfjs/wasm/",
    iccUrl: "/pdfjs/iccs/",
  }).promise;
  viewer.setDocument(doc);
  linkService.setDocument(doc);
};
window.benchReady = true;
