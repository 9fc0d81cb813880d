// The presentation view's rules, apart from drawing: what is shown for a loaded, legacy
// or failed deck, navigation, text replacement and notes.

/** Size of the failure slide and of a deck whose size is unknown, EMU. */
export const FAILURE_SLIDE_W = 12192000;
export const FAILURE_SLIDE_H = 6858000;

export const SAVE_CAPTION = "保存文本修改";
export const SAVING_CAPTION = "保存中…";
export const LEGACY_SAVE_TOOLTIP = ".ppt 旧格式仅支持预览，不支持写回保存";
export const LEGACY_NOTICE =
  ".ppt 旧版格式：只读预览（版式尽量还原）；如需编辑请用 WPS/PowerPoint 另存为 .pptx 后打开";
export const PACKAGE_NOTICE = "查看+改字保排版（纯前端，不改布局）";
export const LOADING_TEXT = "正在解析演示文稿…";
export const NOTE_PLACEHOLDER = "批注内容（会话内显示）";
export const NO_TEXT_NOTICE = " 本页无文本（仅图片）";

/** What the view shows once a load has ended. */
export interface LoadedDeck {
  W: number;
  H: number;
  legacy: boolean;
  /** Editable texts per slide; the slide count is their number. */
  runs: string[][];
  bgColors: string[];
  /** A slide's drawing, or null for none (the failure slide is drawn blank). */
  drawing: (index: number) => SVGSVGElement | null;
}

/** The single blank slide whose only text is the failure message. */
export function failureDeck(message: string): LoadedDeck {
  return {
    W: FAILURE_SLIDE_W,
    H: FAILURE_SLIDE_H,
    legacy: false,
    runs: [["解析失败：" + message]],
    bgColors: ["#fff"],
    drawing: () => null,
  };
}

/** The message of whatever a load threw. */
export function failureMessage(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** A stage background: the slide's colour when it is "#" and six hex digits, else white. */
export function stageBackground(color: string | undefined): string {
  if (color === "#fff") return color;
  return color !== undefined && /^#[0-9A-Fa-f]{6}$/.test(color) ? color : "#FFFFFF";
}

export function previousIndex(index: number): number {
  return index > 0 ? index - 1 : index;
}

export function nextIndex(index: number, slideCount: number): number {
  return index + 1 < slideCount ? index + 1 : index;
}

export function counterText(index: number, slideCount: number): string {
  return `${index + 1} / ${slideCount}`;
}

export function panelHeading(index: number, runCount: number): string {
  return `文本替换（第 ${index + 1} 页 · 共 ${runCount} 段）`;
}

/** The runs with entry `k` of slide `slide` replaced; every other entry is kept as it is. */
export function withRun(runs: string[][], slide: number, k: number, text: string): string[][] {
  const slideRuns = runs[slide];
  if (!slideRuns || k < 0 || k >= slideRuns.length) return runs;
  const next = runs.slice();
  next[slide] = slideRuns.slice();
  next[slide]![k] = text;
  return next;
}

/** A note pinned on a slide at a point given as fractions of the stage's size. */
export interface SlideNote {
  page: number;
  x: number;
  y: number;
  text: string;
}

/** Where the popup opens (window coordinates) and where its note will lie. */
export interface NoteRequest {
  clientX: number;
  clientY: number;
  nx: number;
  ny: number;
}

/** A request from a press on the stage, relative to the stage's box. */
export function stageNoteRequest(
  clientX: number,
  clientY: number,
  stage: { left: number; top: number; width: number; height: number },
): NoteRequest {
  const nx = stage.width > 0 ? (clientX - stage.left) / stage.width : 0.5;
  const ny = stage.height > 0 ? (clientY - stage.top) / stage.height : 0.5;
  return { clientX, clientY, nx, ny };
}

/** A request from the toolbar's note button: the note lies mid-slide, 15 % down. */
export function toolbarNoteRequest(clientX: number, clientY: number): NoteRequest {
  return { clientX, clientY, nx: 0.5, ny: 0.15 };
}
