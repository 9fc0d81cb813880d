import { FileWarning, Save } from "lucide-preact";
import type { JSX } from "preact";
import { useEffect, useRef, useState } from "preact/hooks";
import { saveWordDocument } from "../engine/word";
import { saveFile } from "../shell/save";
import type { DocumentViewProps } from "../shell/types";
import { useAlive } from "../shell/useAlive";
import { TOOLBAR_STYLE, VIEW_STYLE } from "../shell/viewFrame";
import { docxFileName } from "./docxFileName";
import { FAILURE_PREFIX, loadWordPage, type PageFrame } from "./loadWordPage";
import { PageChanges, pageForSave } from "./pageForSave";

const PAGE_CLASS = "ov-docx-editor";
const MARGIN_CLASS = "ov-docx-margin";
// Tables of converted documents carry no style of their own: give them visible cells.
const PAGE_RULES =
  `.${PAGE_CLASS} img{max-width:100%;height:auto;border-radius:4px;}` +
  `.${PAGE_CLASS}:focus{outline:none;}` +
  // A table laid out from its grid (fixed layout, columns as shares) narrows to the page.
  `.${PAGE_CLASS} table{border-collapse:collapse;margin:10px 0;max-width:100%;}` +
  // Cells may break inside words, so a table with many columns stays within the page.
  `.${PAGE_CLASS} td,.${PAGE_CLASS} th{border:1px solid var(--border);padding:6px 10px;vertical-align:top;overflow-wrap:anywhere;}` +
  `.${PAGE_CLASS} td>p,.${PAGE_CLASS} th>p{margin:0;}` +
  // List items show the label their document computes, outside the editable text.
  `.${PAGE_CLASS} li[data-ov-label]{list-style:none;}` +
  `.${PAGE_CLASS} li[data-ov-label]::before{content:attr(data-ov-label);display:inline-block;min-width:1.6em;margin-left:-2em;padding-right:0.4em;text-align:right;text-indent:0;}` +
  // Headers and footers: read-only, above and below the page, marked with a caption.
  `.${MARGIN_CLASS}{margin:0 auto 12px;padding:8px 56px;border:1px dashed var(--border);border-radius:8px;background:var(--card);color:var(--muted-fg);line-height:1.5;white-space:pre-wrap;}` +
  `.${MARGIN_CLASS}:empty{display:none;}` +
  `.${MARGIN_CLASS} p{margin:0;}` +
  `.ov-docx-margin-caption{font-size:11px;opacity:0.8;user-select:none;}`;

const NOTE_STYLE: JSX.CSSProperties = {
  display: "flex",
  alignItems: "center",
  gap: 4,
  fontSize: 12,
  color: "var(--warning)",
};

const AREA_STYLE: JSX.CSSProperties = {
  position: "relative",
  flex: 1,
  minHeight: 0,
  overflowY: "auto",
  padding: 24,
  background: "var(--muted)",
};

const PAGE_STYLE: JSX.CSSProperties = {
  background: "var(--card)",
  maxWidth: 820,
  margin: "0 auto",
  padding: "48px 56px",
  borderRadius: 8,
  boxShadow: "var(--shadow)",
  minHeight: "100%",
  outline: "none",
  lineHeight: 1.8,
  // Tabs and runs of spaces show as the document has them, and as they are saved.
  whiteSpace: "pre-wrap",
};

const OVERLAY_STYLE: JSX.CSSProperties = {
  position: "absolute",
  top: 32,
  left: 0,
  right: 0,
  textAlign: "center",
  pointerEvents: "none",
};

const LOADING_STYLE: JSX.CSSProperties = { ...OVERLAY_STYLE, color: "var(--muted-fg)" };

const FAILURE_STYLE: JSX.CSSProperties = {
  ...OVERLAY_STYLE,
  padding: "0 24px",
  color: "var(--warning)",
  fontSize: 13,
};

/**
 * A Word document (.docx or .doc) as one editable page, saved as .docx: a .docx keeps
 * everything the edit did not reach, a .doc is written with what the page shows.
 */
export function WordEditView({ file }: DocumentViewProps) {
  const page = useRef<HTMLDivElement>(null);
  const header = useRef<HTMLDivElement>(null);
  const footer = useRef<HTMLDivElement>(null);
  // The document's page width, margins and base formatting.
  const [pageStyle, setPageStyle] = useState<Record<string, string>>({});
  // Loading until the first part of the document is shown; complete once all of it is on
  // the page, and only then can it be saved.
  const [loading, setLoading] = useState(true);
  const [complete, setComplete] = useState(false);
  const [saving, setSaving] = useState(false);
  const [note, setNote] = useState("");
  const [saveFailure, setSaveFailure] = useState("");
  // Work still running when the view goes away must change nothing.
  const alive = useAlive();
  const savingNow = useRef(false);
  // Blocks changed since the page loaded (a .docx only: its save keeps the others).
  const changes = useRef<PageChanges | null>(null);

  useEffect(() => {
    let current = true;
    setLoading(true);
    setComplete(false);
    setNote("");
    const stillWanted = () => current;
    const shown = () => {
      if (current) setLoading(false);
    };
    const frame: PageFrame = {
      header: header.current!,
      footer: footer.current!,
      setPageStyle: (style) => {
        if (current) setPageStyle(style);
      },
    };
    loadWordPage(file.buffer, page.current!, stillWanted, shown, frame).then((loadNote) => {
      if (!current) return;
      const docx = file.buffer[0] === 0x50 && file.buffer[1] === 0x4b;
      if (docx && !loadNote.startsWith(FAILURE_PREFIX)) changes.current = new PageChanges(page.current!);
      setNote(loadNote);
      setLoading(false);
      setComplete(true);
    });
    return () => {
      current = false;
      changes.current?.stop();
      changes.current = null;
    };
  }, [file]);

  // A failed open leaves no document: nothing may be written under the file's name.
  const hasDocument = complete && !note.startsWith(FAILURE_PREFIX);

  const save = async () => {
    if (savingNow.current || !hasDocument || !page.current) return;
    savingNow.current = true;
    setSaving(true);
    setSaveFailure("");
    try {
      // The page as it stands now; edits made while the package is written wait for the next
      // save. The engine keeps what the edit did not reach from the original file.
      const xhtml = pageForSave(page.current, changes.current);
      const bytes = await saveWordDocument(file.buffer, xhtml);
      if (alive.current) saveFile(docxFileName(file.name), bytes);
    } catch (error) {
      // A failed save delivers nothing, and says why: the user must not think the file is saved.
      const reason = error instanceof Error ? error.message : String(error);
      if (alive.current) setSaveFailure(`保存失败：${reason}`);
    } finally {
      savingNow.current = false;
      if (alive.current) setSaving(false);
    }
  };

  // Headers and footers line up with the page and its side margins.
  const marginStyle: JSX.CSSProperties = {
    maxWidth: pageStyle.maxWidth ?? PAGE_STYLE.maxWidth,
    ...(pageStyle.paddingLeft && { paddingLeft: pageStyle.paddingLeft }),
    ...(pageStyle.paddingRight && { paddingRight: pageStyle.paddingRight }),
  };

  return (
    <div style={VIEW_STYLE}>
      <style>{PAGE_RULES}</style>
      <div style={TOOLBAR_STYLE}>
        <button class="btn primary" disabled={saving || !hasDocument} onClick={save}>
          <Save size={16} /> {saving ? "保存中…" : "保存 / 另存为 docx"}
        </button>
        {note && (
          <span style={NOTE_STYLE} class="ov-docx-note">
            <FileWarning size={14} />
            {note}
          </span>
        )}
        {saveFailure && (
          <span style={NOTE_STYLE} class="ov-docx-save-failure" role="alert">
            <FileWarning size={14} />
            {saveFailure}
          </span>
        )}
      </div>
      <div style={AREA_STYLE}>
        <div
          ref={header}
          class={`${MARGIN_CLASS} ov-docx-header`}
          style={marginStyle}
        />
        <div
          ref={page}
          class={PAGE_CLASS}
          style={{ ...PAGE_STYLE, ...pageStyle }}
          contentEditable
          spellcheck={false}
          role="textbox"
          aria-multiline="true"
        />
        <div
          ref={footer}
          class={`${MARGIN_CLASS} ov-docx-footer`}
          style={{ ...marginStyle, margin: "12px auto 0" }}
        />
        {loading && <div style={LOADING_STYLE}>正在解析文档…</div>}
        {!loading && note.startsWith(FAILURE_PREFIX) && (
          <div style={FAILURE_STYLE} class="ov-docx-failure">
            {note}
          </div>
        )}
      </div>
    </div>
  );
}
