import type { DocumentViewProps } from "../shell/types";

// Placeholder; the PDF work replaces it.
export function PdfView(_props: DocumentViewProps) {
  return null;
}
