/**
 * The editable page as the save hands it to the engine. Serialising a long page whole costs
 * more than the rest of the save, so once the page has loaded a watcher notes which anchored
 * blocks change; at the save each block left alone goes over as an empty stub (its anchor
 * and `data-ov-kept`), which the engine answers with the block's original XML. Changed and
 * new blocks go over whole, as XMLSerializer writes them.
 */
const ANCHOR = "data-ov-block";
const KEPT = "data-ov-kept";
const XHTML_NS = "http://www.w3.org/1999/xhtml";

/** Notes the anchored blocks of `root` that change from now on. */
export class PageChanges {
  private readonly changed = new Set<Element>();
  private readonly observer: MutationObserver;

  constructor(private readonly root: Element) {
    this.observer = new MutationObserver((records) => {
      for (const record of records) {
        this.markAround(record.target);
        record.addedNodes.forEach((node) => this.markAdded(node));
      }
    });
    this.observer.observe(root, {
      subtree: true,
      childList: true,
      characterData: true,
      attributes: true,
    });
  }

  /**
   * The source blocks (the index before ":" in the anchor) of every block on the page that
   * may differ from what the page showed when it loaded. Blocks from one source (a split
   * paragraph, the paragraphs of a content control or of a text box) go over together.
   */
  changedSources(): Set<string> {
    // Records not yet delivered count too.
    for (const record of this.observer.takeRecords()) {
      this.markAround(record.target);
      record.addedNodes.forEach((node) => this.markAdded(node));
    }
    const sources = new Set<string>();
    for (const block of this.changed) {
      if (!this.root.contains(block)) continue;
      sources.add(sourceOf(block.getAttribute(ANCHOR) ?? ""));
    }
    return sources;
  }

  stop(): void {
    this.observer.disconnect();
  }

  /** Every anchored block that holds `node`. */
  private markAround(node: Node): void {
    for (let el = node instanceof Element ? node : node.parentElement; el; el = el.parentElement) {
      if (el === this.root) break;
      if (el.hasAttribute(ANCHOR)) this.changed.add(el);
    }
  }

  /** A block put on the page (a split, a paste) is new, with every block inside it. */
  private markAdded(node: Node): void {
    if (!(node instanceof Element)) return;
    if (node.hasAttribute(ANCHOR)) this.changed.add(node);
    node.querySelectorAll(`[${ANCHOR}]`).forEach((el) => this.changed.add(el));
  }
}

function sourceOf(anchor: string): string {
  return anchor.slice(0, anchor.indexOf(":"));
}

function escapeXml(text: string): string {
  return text.replace(/[&<>"]/g, (c) =>
    c === "&" ? "&amp;" : c === "<" ? "&lt;" : c === ">" ? "&gt;" : "&quot;",
  );
}

function startTag(el: Element, extra = ""): string {
  let tag = `<${el.localName}`;
  for (const a of Array.from(el.attributes)) tag += ` ${a.name}="${escapeXml(a.value)}"`;
  return `${tag}${extra}>`;
}

/**
 * The page's content as XHTML for the engine. Without `changes` (a page that is not
 * watched, or not saved against a .docx) the whole page is serialised.
 */
export function pageForSave(root: Element, changes: PageChanges | null): string {
  const serializer = new XMLSerializer();
  if (!changes) return serializer.serializeToString(root);
  const changed = changes.changedSources();
  let out = `<div xmlns="${XHTML_NS}">`;
  const write = (node: Node): void => {
    if (node.nodeType === Node.TEXT_NODE) {
      out += escapeXml(node.nodeValue ?? "");
      return;
    }
    if (!(node instanceof Element)) return;
    const anchor = node.getAttribute(ANCHOR);
    if (anchor !== null && !changed.has(sourceOf(anchor))) {
      // A list item's nested lists hold blocks of their own.
      out += `<${node.localName} ${ANCHOR}="${escapeXml(anchor)}" ${KEPT}="">`;
      if (node.localName === "li") {
        for (const child of Array.from(node.children)) {
          if (child.localName === "ul" || child.localName === "ol") write(child);
        }
      }
      out += `</${node.localName}>`;
    } else if (anchor === null && node.querySelector(`[${ANCHOR}]`)) {
      // A list or wrapper around blocks: its own tag, then each block.
      out += startTag(node);
      node.childNodes.forEach(write);
      out += `</${node.localName}>`;
    } else {
      out += serializer.serializeToString(node);
    }
  };
  root.childNodes.forEach(write);
  return out + "</div>";
}
