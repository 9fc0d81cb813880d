import type { DocumentViewProps } from "../shell/types";

// Placeholder; the spreadsheet work replaces it.
export function WorkbookGridView(_props: DocumentViewProps) {
  return null;
}
