// The converter's HTML fragment, checked once more before it becomes page content: only
// the elements and attributes of the mapping pass, styles only with the allow-listed
// properties and checked values (safeStyle.ts), links keep safe targets only and
// pictures only data URIs of the image types the page shows (any other picture becomes
// the notice box at once). Parsing happens in an inert template, so nothing loads or runs
// before the check.
import { createPictureNotice, PICTURE_NUMBER } from "./pictureNotice";
import { safeStyle, stylePropertiesFor } from "./safeStyle";

const ALLOWED_TAGS = new Set([
  "p", "h1", "h2", "h3", "h4", "h5", "h6", "ul", "ol", "li", "table", "colgroup", "col", "thead", "tbody",
  "tr", "th", "td", "strong", "b", "em", "i", "u", "s", "sub", "sup", "a", "br", "img", "input",
  "span",
]);

// Dropped with their content; any other unknown element is replaced by its content.
const DROPPED_TAGS = new Set([
  "script", "style", "template", "iframe", "object", "embed", "noscript", "svg", "math",
]);

const ALLOWED_ATTRIBUTES: Record<string, readonly string[]> = {
  a: ["href", "id", "target"],
  img: ["src", "alt", "width", "height", PICTURE_NUMBER],
  input: ["type", "checked"],
  th: ["colspan", "rowspan"],
  td: ["colspan", "rowspan"],
  li: ["id", "value", "data-ov-label"],
};

const SAFE_LINK = /^(https?:|mailto:|#)/i;
const SAFE_PICTURE = /^data:image\/(png|gif|jpeg|svg\+xml|tiff);base64,[a-z0-9+/=\s]*$/i;

// The anchor that ties a top-level block to the body element it came from (index:hash);
// the save reads it back to keep untouched blocks as they were.
const BLOCK_ANCHOR = "data-ov-block";
const ANCHORED_TAGS = new Set(["p", "h1", "h2", "h3", "h4", "h5", "h6", "li", "table"]);
const ANCHOR_VALUE = /^\d{1,9}:[0-9a-f]{1,16}$/;
// The number of the text box a paragraph of a .doc stands in; the save writes the box
// again around the paragraphs that carry it.
const TEXT_BOX = "data-ov-text-box";
const TEXT_BOX_TAGS = new Set(["p", "h1", "h2", "h3", "h4", "h5", "h6"]);
// The number of the section of a .doc that the block ends; the save ends the section there.
const SECTION_END = "data-ov-section-end";
const SECTION_END_TAGS = new Set(["p", "h1", "h2", "h3", "h4", "h5", "h6", "li"]);

function keepAttribute(tag: string, name: string, value: string): boolean {
  if (name === BLOCK_ANCHOR) return ANCHORED_TAGS.has(tag) && ANCHOR_VALUE.test(value);
  if (name === TEXT_BOX) return TEXT_BOX_TAGS.has(tag) && /^\d{1,6}$/.test(value);
  if (name === SECTION_END) return SECTION_END_TAGS.has(tag) && /^\d{1,6}$/.test(value);
  if (!ALLOWED_ATTRIBUTES[tag]?.includes(name)) return false;
  if (name === "href") return SAFE_LINK.test(value.trim());
  if (name === "src") return SAFE_PICTURE.test(value);
  if (name === "type") return value === "checkbox";
  if (name === "colspan" || name === "rowspan") return /^\d{1,4}$/.test(value);
  if (name === "value") return /^-?\d{1,10}$/.test(value);
  if (name === "data-ov-label") return value.length <= 200;
  if (name === "width" || name === "height") return /^\d{1,5}$/.test(value);
  if (name === PICTURE_NUMBER) return /^\d{1,6}$/.test(value);
  return true;
}

// One pass over a flat list of every element (a long document holds hundreds of
// thousands); comments stay, as inert as they are.
function clean(root: DocumentFragment): void {
  for (const el of Array.from(root.querySelectorAll("*"))) {
    const tag = el.localName;
    if (DROPPED_TAGS.has(tag) || el.namespaceURI !== "http://www.w3.org/1999/xhtml") {
      el.remove();
      continue;
    }
    if (!ALLOWED_TAGS.has(tag)) {
      el.replaceWith(...Array.from(el.childNodes));
      continue;
    }
    if (el.attributes.length) {
      for (const { name, value } of Array.from(el.attributes)) {
        const lower = name.toLowerCase();
        if (lower === "style") {
          const allowed = stylePropertiesFor(tag);
          const kept = allowed ? safeStyle(value, allowed) : "";
          if (kept) el.setAttribute("style", kept);
          else el.removeAttribute(name);
        } else if (!keepAttribute(tag, lower, value)) el.removeAttribute(name);
      }
    }
    if (tag === "input" && el.getAttribute("type") !== "checkbox") el.remove();
    else if (tag === "img" && !el.hasAttribute("src")) {
      el.replaceWith(createPictureNotice(el.ownerDocument, el.getAttribute(PICTURE_NUMBER)));
    } else if (tag === "a" && el.hasAttribute("target")) {
      el.setAttribute("rel", "noopener noreferrer");
    }
  }
}

/**
 * The fragment parsed but not yet checked, in an inert document where nothing loads or
 * runs: a long document is checked part by part (`cleanFragment`) as it goes on the page.
 */
export function parseFragment(doc: Document, html: string): DocumentFragment {
  const template = doc.createElement("template");
  template.innerHTML = html;
  return template.content;
}

/** Checks every node of `fragment` (which may replace or remove any of them). */
export function cleanFragment(fragment: DocumentFragment): void {
  clean(fragment);
}

/**
 * The fragment as page content. Its nodes belong to an inert document until they are
 * appended to the page, which adopts them without a copy.
 */
export function safeFragment(doc: Document, html: string): DocumentFragment {
  const content = parseFragment(doc, html);
  clean(content);
  return content;
}
