// Fills the Word page from a file's bytes through the engine's converter, which reads a
// compound file (.doc) and a package (.docx) into the same fragment.
import { convertDocxToHtml } from "../engine/word";
import { isCompoundFile } from "../shell/files";
import { watchPictures } from "./pictureNotice";
import { safeFragment } from "./safeFragment";

export const FAILURE_PREFIX = "解析失败";

export const PARTIAL_NOTE = "部分样式/元素未保留（如复杂表格、页眉页脚），属 MVP 已知边界。";

export const legacyFailureNote = (message: string) =>
  `${FAILURE_PREFIX}：旧版 Word 97-2003 二进制格式（.doc）读取失败（${message}）。` +
  "请用 Word/WPS 打开后「另存为 .docx」再打开。";

const messageOf = (e: unknown) => (e instanceof Error ? e.message : String(e));

// How much of a long document goes on the page at a time: the first part comfortably more
// than a screen, each later one little enough for the browser to lay out within a few
// frames, so the page shows and scrolls while the rest is added.
const FIRST_PART = { characters: 6000, nodes: 80 };
const LATER_PART = { characters: 40000, nodes: 400 };

/**
 * Moves the leading nodes of `fragment` into a fragment of their own, up to the given
 * amount of text or number of nodes (at least one node while any is left).
 */
function takePart(
  fragment: DocumentFragment,
  size: { characters: number; nodes: number },
): DocumentFragment {
  const part = fragment.ownerDocument.createDocumentFragment();
  let characters = 0;
  let nodes = 0;
  while (fragment.firstChild && characters < size.characters && nodes < size.nodes) {
    const node = fragment.firstChild;
    characters += node.textContent?.length ?? 0;
    nodes++;
    part.appendChild(node);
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
 * Answers false when `stillWanted` turned false before all of it was on.
 */
async function showInParts(
  page: HTMLElement,
  content: DocumentFragment,
  stillWanted: () => boolean,
  shown: () => void,
): Promise<boolean> {
  page.replaceChildren(takePart(content, FIRST_PART));
  shown();
  while (content.hasChildNodes()) {
    await afterPaint();
    if (!stillWanted()) return false;
    page.append(takePart(content, LATER_PART));
  }
  return true;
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
): Promise<string> {
  const doc = page.ownerDocument;
  if (isCompoundFile(buffer)) {
    // A .doc becomes the same fragment a .docx does; only its failure note differs.
    let converted: { html: string; messages: string[] };
    try {
      converted = await convertDocxToHtml(buffer);
    } catch (e) {
      shown();
      return legacyFailureNote(messageOf(e));
    }
    if (!stillWanted()) return "";
    const content = safeFragment(doc, converted.html);
    watchPictures(content);
    const all = await showInParts(page, content, stillWanted, shown);
    return all && converted.messages.length ? PARTIAL_NOTE : "";
  }
  try {
    const { html, messages } = await convertDocxToHtml(buffer);
    if (!stillWanted()) return "";
    const content = safeFragment(doc, html);
    watchPictures(content);
    const all = await showInParts(page, content, stillWanted, shown);
    return all && messages.length ? PARTIAL_NOTE : "";
  } catch (e) {
    shown();
    return `${FAILURE_PREFIX}：${messageOf(e)}`;
  }
}
