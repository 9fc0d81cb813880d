import { ChevronLeft, ChevronRight, Image, MessageSquare, Save, TriangleAlert } from "lucide-preact";
import type { JSX } from "preact";
import { useEffect, useMemo, useRef, useState } from "preact/hooks";
import { openPresentation, replaceSlideTexts } from "../engine/slides";
import { NotePopup } from "../shell/NotePopup";
import { saveFile } from "../shell/save";
import type { DocumentViewProps } from "../shell/types";
import { useAlive } from "../shell/useAlive";
import { TOOLBAR_STYLE, VIEW_STYLE } from "../shell/viewFrame";
import {
  LEGACY_NOTICE,
  LEGACY_SAVE_TOOLTIP,
  LOADING_TEXT,
  NO_TEXT_NOTICE,
  NOTE_PLACEHOLDER,
  PACKAGE_NOTICE,
  SAVE_CAPTION,
  SAVING_CAPTION,
  counterText,
  failureDeck,
  failureMessage,
  nextIndex,
  panelHeading,
  previousIndex,
  stageBackground,
  stageNoteRequest,
  toolbarNoteRequest,
  withRun,
  type LoadedDeck,
  type NoteRequest,
  type SlideNote,
} from "./presentation";
import { SlideDrawing } from "./SlideDrawing";

const NOTICE_STYLE: JSX.CSSProperties = {
  display: "inline-flex",
  alignItems: "center",
  gap: 4,
  fontSize: 12,
  color: "var(--warning)",
};
const COUNTER_STYLE: JSX.CSSProperties = { fontSize: 12, color: "var(--muted-fg)" };
const BODY_STYLE: JSX.CSSProperties = { display: "flex", flex: 1, minHeight: 0 };
const STAGE_AREA_STYLE: JSX.CSSProperties = {
  flex: 1,
  minWidth: 0,
  overflowY: "auto",
  padding: 24,
  background: "var(--muted)",
  display: "flex",
  flexDirection: "column",
  alignItems: "center",
};
const STAGE_STYLE: JSX.CSSProperties = {
  position: "relative",
  width: "100%",
  maxWidth: 960,
  flexShrink: 0,
  cursor: "crosshair",
  boxShadow: "var(--shadow)",
};
const LOADING_STYLE: JSX.CSSProperties = { padding: 24, color: "var(--muted-fg)" };
const PILL_STYLE: JSX.CSSProperties = {
  position: "absolute",
  transform: "translate(-50%, -50%)",
  background: "#2E5BF0",
  color: "#fff",
  borderRadius: 12,
  padding: "2px 8px",
  fontSize: 11,
  maxWidth: 180,
  overflow: "hidden",
  textOverflow: "ellipsis",
  whiteSpace: "nowrap",
  pointerEvents: "none",
};
const PANEL_STYLE: JSX.CSSProperties = {
  width: 320,
  flexShrink: 0,
  background: "var(--card)",
  borderLeft: "1px solid var(--border)",
  padding: 12,
  overflowY: "auto",
};
const HEADING_STYLE: JSX.CSSProperties = { fontWeight: 600, fontSize: 13, marginBottom: 8 };
const FIELD_STYLE: JSX.CSSProperties = {
  display: "block",
  width: "100%",
  marginBottom: 8,
  background: "var(--muted)",
  color: "var(--fg)",
  border: "1px solid var(--border)",
  borderRadius: 6,
  padding: 6,
  font: "inherit",
  resize: "vertical",
};
const EMPTY_PANEL_STYLE: JSX.CSSProperties = {
  display: "flex",
  alignItems: "center",
  gap: 4,
  fontSize: 12,
  color: "var(--muted-fg)",
};

/**
 * A presentation drawn one slide at a time, with its editable texts in a side panel and
 * notes pinned on slides for as long as the view lives. A .pptx saves its replaced texts
 * into a copy of its package; a legacy .ppt shows its texts only.
 */
export function PresentationView({ file }: DocumentViewProps) {
  const [deck, setDeck] = useState<LoadedDeck | null>(null);
  const [runs, setRuns] = useState<string[][]>([]);
  const [index, setIndex] = useState(0);
  const [loading, setLoading] = useState(true);
  const [saving, setSaving] = useState(false);
  const [notes, setNotes] = useState<SlideNote[]>([]);
  const [noteRequest, setNoteRequest] = useState<NoteRequest | null>(null);
  // The package the save writes into: the opened bytes, then each save's result. None
  // for a legacy file or a failed load.
  const pkg = useRef<Uint8Array | null>(null);
  const stage = useRef<HTMLDivElement>(null);
  const alive = useAlive();

  useEffect(() => {
    let current = true;
    let close = () => {};
    setLoading(true);
    setIndex(0);
    setDeck(null);
    setRuns([]);
    pkg.current = null;
    openPresentation(file.buffer)
      .then((opened) => {
        close = opened.close;
        if (!current) return close();
        pkg.current = opened.legacy ? null : file.buffer;
        setDeck({
          W: opened.W,
          H: opened.H,
          legacy: opened.legacy,
          runs: opened.runs,
          bgColors: opened.bgColors,
          drawing: opened.drawingElement,
        });
        setRuns(opened.runs);
      })
      .catch((error: unknown) => {
        if (!current) return;
        const failed = failureDeck(failureMessage(error));
        setDeck(failed);
        setRuns(failed.runs);
      })
      .finally(() => {
        if (current) setLoading(false);
      });
    return () => {
      current = false;
      close();
    };
  }, [file]);

  const legacy = deck?.legacy ?? false;
  const slideCount = runs.length;
  const slideRuns = runs[index] ?? [];
  const svg = useMemo(() => (deck ? deck.drawing(index) : null), [deck, index]);

  const save = async () => {
    const source = pkg.current;
    if (!source || saving) return;
    setSaving(true);
    try {
      const bytes = await replaceSlideTexts(source, runs);
      if (!alive.current) return;
      pkg.current = bytes;
      saveFile(file.name, bytes);
    } catch {
      // A failed save delivers nothing and shows nothing.
    } finally {
      if (alive.current) setSaving(false);
    }
  };

  const onStageClick = (event: MouseEvent) => {
    const box = stage.current?.getBoundingClientRect();
    if (!box) return;
    setNoteRequest(stageNoteRequest(event.clientX, event.clientY, box));
  };

  const addNote = (text: string) => {
    const request = noteRequest;
    if (request) setNotes((all) => [...all, { page: index, x: request.nx, y: request.ny, text }]);
    setNoteRequest(null);
  };

  return (
    <div class="ov-presentation" style={VIEW_STYLE}>
      <div style={TOOLBAR_STYLE}>
        <button
          class="btn primary"
          disabled={saving || legacy || pkg.current === null}
          title={legacy ? LEGACY_SAVE_TOOLTIP : undefined}
          onClick={save}
        >
          <Save size={16} /> {saving ? SAVING_CAPTION : SAVE_CAPTION}
        </button>
        <button
          class="icon-btn"
          title="批注"
          onClick={(event) => setNoteRequest(toolbarNoteRequest(event.clientX, event.clientY))}
        >
          <MessageSquare size={18} />
        </button>
        <span style={NOTICE_STYLE}>
          <TriangleAlert size={14} />
          {legacy ? LEGACY_NOTICE : PACKAGE_NOTICE}
        </span>
        <span style={{ flex: 1 }} />
        <button class="icon-btn" title="上一页" onClick={() => setIndex(previousIndex)}>
          <ChevronLeft size={18} />
        </button>
        <span class="ov-slide-counter" style={COUNTER_STYLE}>
          {counterText(index, slideCount)}
        </span>
        <button
          class="icon-btn"
          title="下一页"
          onClick={() => setIndex((i) => nextIndex(i, slideCount))}
        >
          <ChevronRight size={18} />
        </button>
      </div>
      <div style={BODY_STYLE}>
        <div style={STAGE_AREA_STYLE}>
          <div
            ref={stage}
            class="ov-slide-stage"
            style={{ ...STAGE_STYLE, background: stageBackground(deck?.bgColors[index]) }}
            onClick={onStageClick}
          >
            {loading && <div style={LOADING_STYLE}>{LOADING_TEXT}</div>}
            {deck && index < slideCount && <SlideDrawing svg={svg} W={deck.W} H={deck.H} />}
            {notes
              .filter((note) => note.page === index)
              .map((note, k) => (
                <span
                  key={k}
                  class="ov-slide-note"
                  style={{ ...PILL_STYLE, left: `${note.x * 100}%`, top: `${note.y * 100}%` }}
                >
                  {note.text}
                </span>
              ))}
          </div>
        </div>
        <div class="ov-slide-texts" style={PANEL_STYLE}>
          <div style={HEADING_STYLE}>{panelHeading(index, slideRuns.length)}</div>
          {slideRuns.map((text, k) => (
            <textarea
              key={`${index}-${k}`}
              rows={2}
              value={text}
              style={FIELD_STYLE}
              onInput={(event) => {
                const value = event.currentTarget.value;
                setRuns((all) => withRun(all, index, k, value));
              }}
            />
          ))}
          {slideRuns.length === 0 && (
            <div style={EMPTY_PANEL_STYLE}>
              <Image size={14} />
              {NO_TEXT_NOTICE}
            </div>
          )}
        </div>
      </div>
      {noteRequest && (
        <NotePopup
          x={noteRequest.clientX}
          y={noteRequest.clientY}
          placeholder={NOTE_PLACEHOLDER}
          onOk={addNote}
          onCancel={() => setNoteRequest(null)}
        />
      )}
    </div>
  );
}
