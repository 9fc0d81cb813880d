import { useCallback, useEffect, useRef, useState } from "preact/hooks";
import { NotePopup } from "../shell/NotePopup";
import { saveFile } from "../shell/save";
import { trimWhiteSpace } from "../shell/text";
import type { DocumentViewProps } from "../shell/types";
import {
  FREEHAND_COLOR,
  committedHighlight,
  highlightBetween,
  toNormalized,
  type Annotation,
  type DragState,
  type PendingNote,
  type Tool,
} from "./annotations";
import { annotatedName } from "./exportName";
import { buildAnnotatedPdf } from "./exportAnnotated";
import { loadPages } from "./loadPages";
import { PageRasters } from "./pageRasters";
import { PdfToolbar } from "./PdfToolbar";
import "./pdf-view.css";

const FAILURE_SUFFIX = "（加密或损坏的 PDF 暂不支持）";

const cursorFor = (tool: Tool) => (tool === "none" ? "default" : "crosshair");

/** Every page of a PDF as a picture, with highlights, pinned comments and strokes on top. */
export function PdfView({ file }: DocumentViewProps) {
  const [pageCount, setPageCount] = useState(0);
  const [loading, setLoading] = useState(true);
  const [failure, setFailure] = useState("");
  const [tool, setTool] = useState<Tool>("none");
  const [marks, setMarks] = useState<Annotation[]>([]);
  const [note, setNote] = useState<PendingNote | null>(null);
  const [saving, setSaving] = useState(false);

  const scrollRef = useRef<HTMLDivElement>(null);
  const stackRef = useRef<HTMLDivElement>(null);
  const rastersRef = useRef<PageRasters | null>(null);
  // Pointer handlers live on plain elements, so they read the current state from refs.
  const toolRef = useRef<Tool>("none");
  const marksRef = useRef<Annotation[]>([]);
  const dragRef = useRef<DragState | null>(null);

  const chooseTool = useCallback((next: Tool) => {
    toolRef.current = next;
    setTool(next);
  }, []);

  const commit = useCallback((mark: Annotation) => {
    marksRef.current = [...marksRef.current, mark];
    setMarks(marksRef.current);
  }, []);

  const repaintPage = useCallback((index: number, preview?: Annotation) => {
    const onPage = marksRef.current.filter((m) => m.page === index);
    rastersRef.current?.repaint(index, onPage, preview);
  }, []);

  const attachInput = useCallback(
    (layer: HTMLElement, page: number) => {
      layer.addEventListener("mousedown", (event) => {
        const at = toNormalized(layer, event.clientX, event.clientY);
        switch (toolRef.current) {
          case "highlight":
            dragRef.current = { page, startX: at.x, startY: at.y, points: [] };
            break;
          case "freehand":
            dragRef.current = { page, startX: at.x, startY: at.y, points: [at] };
            break;
          case "comment":
            setNote({ page, x: event.clientX, y: event.clientY, nx: at.x, ny: at.y });
            chooseTool("none");
            break;
        }
      });
      layer.addEventListener("mousemove", (event) => {
        const drag = dragRef.current;
        if (!drag || drag.page !== page) return;
        const at = toNormalized(layer, event.clientX, event.clientY);
        if (toolRef.current === "highlight") {
          repaintPage(page, highlightBetween(drag, at));
        } else if (toolRef.current === "freehand") {
          drag.points.push(at);
          repaintPage(page, { type: "freehand", page, points: drag.points, color: FREEHAND_COLOR });
        }
      });
      layer.addEventListener("mouseup", (event) => {
        const drag = dragRef.current;
        if (!drag || drag.page !== page) return;
        const at = toNormalized(layer, event.clientX, event.clientY);
        if (toolRef.current === "highlight") {
          const mark = committedHighlight(drag, at);
          if (mark) commit(mark);
        } else if (toolRef.current === "freehand") {
          commit({ type: "freehand", page, points: drag.points, color: FREEHAND_COLOR });
        }
        dragRef.current = null;
        repaintPage(page);
        chooseTool("none");
      });
    },
    [chooseTool, commit, repaintPage],
  );

  // One loading run per view; leaving the view cancels it and drops every raster.
  useEffect(() => {
    const rasters = new PageRasters(scrollRef.current!);
    rastersRef.current = rasters;
    const run = loadPages(file.buffer, stackRef.current!, rasters, {
      onPageCount: setPageCount,
      onPageReady: attachInput,
      onFailure: (message) => setFailure(`解析失败：${message}${FAILURE_SUFFIX}`),
      onEnd: () => setLoading(false),
      cursor: () => cursorFor(toolRef.current),
    });
    return () => {
      run.cancel();
      rasters.dispose();
      rastersRef.current = null;
    };
  }, [file, attachInput]);

  useEffect(() => {
    for (const wrapper of Array.from(stackRef.current!.children)) {
      const layer = wrapper.lastElementChild as HTMLElement | null;
      if (layer) layer.style.cursor = cursorFor(tool);
    }
  }, [tool, loading]);

  useEffect(() => {
    if (loading) return;
    for (const page of new Set(marks.map((m) => m.page))) repaintPage(page);
  }, [marks, loading, repaintPage]);

  const exportAnnotated = async () => {
    setSaving(true);
    try {
      const rasters = rastersRef.current;
      if (!rasters) return;
      const bytes = await buildAnnotatedPdf(file.buffer.slice(), rasters.length, (i) =>
        rasters.picture(i),
      );
      saveFile(annotatedName(file.name), bytes);
    } catch {
      // A failed export delivers nothing and says nothing.
    } finally {
      setSaving(false);
    }
  };

  return (
    <div class="ov-pdf-view">
      <PdfToolbar
        tool={tool}
        onToggleTool={(t) => chooseTool(tool === t ? "none" : t)}
        saving={saving}
        onExport={exportAnnotated}
        pageCount={pageCount}
        markCount={marks.length}
      />
      <div class="ov-pdf-scroll" ref={scrollRef}>
        <div class="ov-pdf-stack" ref={stackRef} />
        {loading && <div class="ov-pdf-notice">正在解析 PDF…</div>}
        {!loading && failure && <div class="ov-pdf-notice failure">{failure}</div>}
        {note && (
          <NotePopup
            x={note.x}
            y={note.y}
            placeholder="批注内容（Enter 确定）"
            onOk={(text) => {
              const trimmed = trimWhiteSpace(text);
              if (!trimmed) return;
              commit({ type: "comment", page: note.page, x: note.nx, y: note.ny, text: trimmed });
              setNote(null);
            }}
            onCancel={() => setNote(null)}
          />
        )}
      </div>
    </div>
  );
}
