import { Download, Highlighter, MessageSquare, Pen } from "lucide-preact";
import type { Tool } from "./annotations";

interface PdfToolbarProps {
  tool: Tool;
  onToggleTool: (tool: Exclude<Tool, "none">) => void;
  saving: boolean;
  onExport: () => void;
  pageCount: number;
  markCount: number;
}

const TOOLS = [
  { tool: "highlight", Icon: Highlighter, title: "高亮" },
  { tool: "comment", Icon: MessageSquare, title: "评论批注" },
  { tool: "freehand", Icon: Pen, title: "自由绘制" },
] as const;

export function PdfToolbar(props: PdfToolbarProps) {
  return (
    <div class="ov-pdf-toolbar">
      {TOOLS.map(({ tool, Icon, title }) => (
        <button
          key={tool}
          type="button"
          class={props.tool === tool ? "icon-btn active" : "icon-btn"}
          title={title}
          aria-label={title}
          onClick={() => props.onToggleTool(tool)}
        >
          <Icon size={18} />
        </button>
      ))}
      <div class="separator" />
      <button type="button" class="btn primary" disabled={props.saving} onClick={props.onExport}>
        <Download size={16} /> {props.saving ? "保存中…" : "保存批注 PDF"}
      </button>
      <div class="ov-pdf-spacer" />
      <span class="ov-pdf-count">
        {props.pageCount} 页 · 批注 {props.markCount}
      </span>
    </div>
  );
}
