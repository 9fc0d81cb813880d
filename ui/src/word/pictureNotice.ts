// The box shown in place of a picture the web view cannot draw (EMF, WMF, …). It is
// interface text: the page keeps it out of editing and the save leaves it out.

export const PICTURE_NOTICE_TEXT = "该图片格式暂不支持预览（如 EMF/WMF 矢量图），正文内容不受影响";

const NOTICE_CLASS = "ov-docx-picture-notice";
const NOTICE_STYLE =
  "padding:12px;border:1px dashed #d9a300;border-radius:6px;color:#8a6d1a;font-size:13px;" +
  "margin:8px 0;background:rgba(217,163,0,0.06)";

/**
 * The number by which the save finds a picture's original bytes (a .doc's metafile): the
 * converter puts it on the picture, and its notice box keeps it.
 */
export const PICTURE_NUMBER = "data-ov-picture";

/** A new notice box for the page's document, standing for picture `picture` when given. */
export function createPictureNotice(doc: Document, picture?: string | null): HTMLElement {
  const box = doc.createElement("div");
  box.className = NOTICE_CLASS;
  if (picture && /^\d{1,6}$/.test(picture)) box.setAttribute(PICTURE_NUMBER, picture);
  box.setAttribute("style", NOTICE_STYLE);
  box.setAttribute("contenteditable", "false");
  box.textContent = PICTURE_NOTICE_TEXT;
  return box;
}

/**
 * True for a notice box, also one whose class an edit has stripped (a copy pasted
 * elsewhere on the page keeps its text).
 */
export function isPictureNotice(el: Element): boolean {
  if (el.classList.contains(NOTICE_CLASS)) return true;
  // Only a lone text child is compared: reading the text of every large block would be slow.
  const only = el.firstChild;
  return (
    el.localName === "div" &&
    only !== null &&
    only === el.lastChild &&
    only.nodeType === Node.TEXT_NODE &&
    (only as Text).data === PICTURE_NOTICE_TEXT
  );
}

/**
 * Replaces every picture in `root` by a notice box once the web view fails to draw it.
 * Called before the pictures are on the page, or in the task that put them there, so that
 * no error event comes before the listener.
 */
export function watchPictures(root: ParentNode): void {
  for (const img of Array.from(root.querySelectorAll("img"))) {
    img.addEventListener(
      "error",
      () => {
        if (img.isConnected) {
          img.replaceWith(createPictureNotice(img.ownerDocument, img.getAttribute(PICTURE_NUMBER)));
        }
      },
      { once: true },
    );
  }
}
