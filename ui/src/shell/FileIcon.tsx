import type { LucideIcon } from "lucide-preact";
import { FileSpreadsheet, FileText, FileType2, Presentation } from "lucide-preact";

interface Kind {
  icon: LucideIcon;
  /** Colour of the sidebar entry's icon; tab icons use the text colour. */
  color: string;
}

const KINDS: Record<string, Kind> = {
  pdf: { icon: FileType2, color: "var(--destructive)" },
  doc: { icon: FileText, color: "var(--primary)" },
  docx: { icon: FileText, color: "var(--primary)" },
  xls: { icon: FileSpreadsheet, color: "var(--success)" },
  xlsx: { icon: FileSpreadsheet, color: "var(--success)" },
  ppt: { icon: Presentation, color: "var(--warning)" },
  pptx: { icon: Presentation, color: "var(--warning)" },
};

const OTHER: Kind = { icon: FileText, color: "currentColor" };

function kindOf(ext: string): Kind {
  return Object.hasOwn(KINDS, ext) ? KINDS[ext]! : OTHER;
}

/** The file-type icon of an extension, coloured (sidebar) or in the text colour (tabs). */
export function FileIcon({ ext, size, colored }: { ext: string; size: number; colored: boolean }) {
  const { icon: Icon, color } = kindOf(ext);
  // The colour goes through `color` so the glyph's currentColor stroke follows the tokens.
  return <Icon size={size} style={{ flexShrink: 0, color: colored ? color : undefined }} />;
}
