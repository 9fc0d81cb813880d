// Mark records, the rules that turn pointer input into them, and how they are painted.

export type Tool = "none" | "highlight" | "comment" | "freehand";

/** A point as fractions of the displayed page: 0..1 left to right and top to bottom. */
export interface NormPoint {
  x: number;
  y: number;
}

export const HIGHLIGHT_COLOR = "#FFE066";
export const FREEHAND_COLOR = "#FF3B30";
const PIN_COLOR = "#2E5BF0";
const COMMENT_TEXT_COLOR = "#1A2233";

/** Highlights narrower or lower than this (as a fraction of the page) are discarded. */
export const MIN_HIGHLIGHT_SIZE = 0.01;

export interface HighlightMark {
  type: "highlight";
  page: number;
  x: number;
  y: number;
  w: number;
  h: number;
  color: string;
}

export interface CommentMark {
  type: "comment";
  page: number;
  x: number;
  y: number;
  text: string;
}

export interface FreehandMark {
  type: "freehand";
  page: number;
  points: NormPoint[];
  color: string;
}

export type Annotation = HighlightMark | CommentMark | FreehandMark;

export interface DragState {
  page: number;
  startX: number;
  startY: number;
  /** Empty for a highlight drag; the stroke so far for a freehand drag. */
  points: NormPoint[];
}

export interface PendingNote {
  page: number;
  /** Window coordinates of the press, where the prompt opens. */
  x: number;
  y: number;
  /** The press as page fractions, where the comment is pinned. */
  nx: number;
  ny: number;
}

/** Raster size of a page, in pixels (fractional allowed). */
export interface PageSize {
  width: number;
  height: number;
}

export function toNormalized(layer: Element, clientX: number, clientY: number): NormPoint {
  const box = layer.getBoundingClientRect();
  return { x: (clientX - box.left) / box.width, y: (clientY - box.top) / box.height };
}

/** The rectangle spanned by the drag's start and `to`, whichever way it was dragged. */
export function highlightBetween(drag: DragState, to: NormPoint): HighlightMark {
  return {
    type: "highlight",
    page: drag.page,
    x: Math.min(drag.startX, to.x),
    y: Math.min(drag.startY, to.y),
    w: Math.abs(to.x - drag.startX),
    h: Math.abs(to.y - drag.startY),
    color: HIGHLIGHT_COLOR,
  };
}

/** The highlight a release commits, or null when it is too thin in either direction. */
export function committedHighlight(drag: DragState, release: NormPoint): HighlightMark | null {
  const mark = highlightBetween(drag, release);
  return mark.w > MIN_HIGHLIGHT_SIZE && mark.h > MIN_HIGHLIGHT_SIZE ? mark : null;
}

export function drawAnnotation(
  ctx: CanvasRenderingContext2D,
  size: PageSize,
  mark: Annotation,
): void {
  const W = size.width;
  const H = size.height;
  ctx.save();
  switch (mark.type) {
    case "highlight":
      ctx.globalAlpha = 0.4;
      ctx.fillStyle = mark.color;
      ctx.fillRect(mark.x * W, mark.y * H, mark.w * W, mark.h * H);
      break;
    case "comment": {
      const cx = mark.x * W;
      const cy = mark.y * H;
      ctx.fillStyle = PIN_COLOR;
      ctx.beginPath();
      ctx.arc(cx, cy, 6, 0, Math.PI * 2);
      ctx.fill();
      ctx.fillStyle = "#fff";
      ctx.font = "10px sans-serif";
      ctx.fillText("!", cx - 3, cy + 3);
      ctx.fillStyle = COMMENT_TEXT_COLOR;
      ctx.font = "13px sans-serif";
      ctx.fillText(mark.text, cx + 10, cy + 4);
      break;
    }
    case "freehand": {
      if (mark.points.length < 2) break;
      ctx.strokeStyle = mark.color;
      ctx.lineWidth = 2;
      ctx.beginPath();
      ctx.moveTo(mark.points[0].x * W, mark.points[0].y * H);
      for (const p of mark.points.slice(1)) ctx.lineTo(p.x * W, p.y * H);
      ctx.stroke();
      break;
    }
  }
  ctx.restore();
}
