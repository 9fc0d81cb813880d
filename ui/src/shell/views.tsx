import type { ComponentType } from "preact";
import { PdfView } from "../pdf/PdfView";
import { WorkbookGridView } from "../sheet/WorkbookGridView";
import { WordEditView } from "../word/WordEditView";
import { PresentationView } from "../slides/PresentationView";
import type { DocumentViewProps, OpenedFile } from "./types";

type DocumentView = ComponentType<DocumentViewProps>;

function named(name: string, view: DocumentView): DocumentView {
  // Keeps the view's name in the error guard's component chain after minification.
  (view as { displayName?: string }).displayName ??= name;
  return view;
}

/** The document view of each extension; every other extension gets the notice. */
const VIEWS: Record<string, DocumentView> = {
  pdf: named("PdfView", PdfView),
  docx: named("WordEditView", WordEditView),
  doc: named("WordEditView", WordEditView),
  xlsx: named("WorkbookGridView", WorkbookGridView),
  xls: named("WorkbookGridView", WorkbookGridView),
  pptx: named("PresentationView", PresentationView),
  ppt: named("PresentationView", PresentationView),
};

export function UnsupportedNotice({ file }: DocumentViewProps) {
  return <div style={{ padding: 24 }}>{"不支持的文件格式：." + file.ext}</div>;
}
UnsupportedNotice.displayName = "UnsupportedNotice";

export function viewFor(ext: string): DocumentView {
  return Object.hasOwn(VIEWS, ext) ? VIEWS[ext]! : UnsupportedNotice;
}

/** The view of a file, created afresh whenever its key changes. */
export function DocumentViewFor({ file }: { file: OpenedFile }) {
  const View = viewFor(file.ext);
  return <View file={file} />;
}
DocumentViewFor.displayName = "DocumentViewFor";
