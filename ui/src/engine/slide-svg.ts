// A slide drawing made into an element of the page. The engine's markup is escaped and
// refers to nothing outside itself; checked here all the same, as the element lives in
// the page: only the drawing elements the engine writes are kept, no event handler, no
// style, no reference leaving the drawing. Pictures come as data-picture="N" and point at
// the blob URL the page made for picture N; no other URL is ever let through. The ids are
// made unique in the page, where several drawings may be shown at once.

const SVG_NS = "http://www.w3.org/2000/svg";
const XLINK_NS = "http://www.w3.org/1999/xlink";

const DRAWING_ELEMENTS = new Set([
  "svg",
  "g",
  "defs",
  "rect",
  "path",
  "line",
  "circle",
  "ellipse",
  "text",
  "tspan",
  "image",
  "clipPath",
  "linearGradient",
  "radialGradient",
  "stop",
  "pattern",
  "filter",
  "feComposite",
  "feFlood",
  "feGaussianBlur",
  "feMerge",
  "feMergeNode",
  "feMorphology",
  "feOffset",
]);

const LOCAL_URL = /url\(\s*#([^)\s]*)\s*\)/g;

let drawingsMade = 0;
let parser: HTMLTemplateElement | undefined;

/**
 * The drawing's <svg> element, or null for markup that is no SVG drawing. `pictureUrl`
 * gives the blob URL of picture N, or undefined for a number it does not know (that
 * picture is left out).
 */
export function drawingElement(
  markup: string,
  pictureUrl: (n: number) => string | undefined,
): SVGSVGElement | null {
  if (markup === "") return null;
  // Parsed inside a template: its content belongs to an inert document, where nothing
  // loads or runs, and one such document serves every drawing (a DOMParser document per
  // drawing costs several times the parse).
  parser ??= document.createElement("template");
  parser.innerHTML = markup;
  const root = parser.content.firstElementChild;
  parser.content.replaceChildren();
  if (!root || root.namespaceURI !== SVG_NS || root.localName !== "svg") return null;
  const prefix = `ov-s${++drawingsMade}-`;
  for (const el of Array.from(root.getElementsByTagName("*"))) {
    if (el.namespaceURI !== SVG_NS || !DRAWING_ELEMENTS.has(el.localName)) el.remove();
  }
  for (const el of [root, ...Array.from(root.getElementsByTagName("*"))]) {
    checkAttributes(el, prefix, pictureUrl);
  }
  return document.adoptNode(root) as Element as SVGSVGElement;
}

function checkAttributes(el: Element, prefix: string, pictureUrl: (n: number) => string | undefined) {
  for (const attr of Array.from(el.attributes)) {
    const name = attr.name;
    const value = attr.value;
    if (name === "data-picture") {
      el.removeAttribute(name);
      const url = /^[0-9]+$/.test(value) ? pictureUrl(Number(value)) : undefined;
      if (url !== undefined && url.startsWith("blob:") && el.localName === "image") el.setAttribute("href", url);
      else el.remove();
    } else if (name === "id") {
      attr.value = prefix + value;
    } else if (name === "href" || attr.localName === "href") {
      // Only a reference within the drawing; pictures come as data-picture.
      if (value.startsWith("#")) attr.value = "#" + prefix + value.slice(1);
      else el.removeAttributeNode(attr);
    } else if (name.startsWith("on") || name === "style" || attr.namespaceURI === XLINK_NS) {
      el.removeAttributeNode(attr);
    } else if (value.includes("url(")) {
      const local = value.replace(LOCAL_URL, (_, id: string) => `url(#${prefix}${id})`);
      if (local.replace(LOCAL_URL, "").includes("url(")) el.removeAttributeNode(attr);
      else attr.value = local;
    }
  }
}
