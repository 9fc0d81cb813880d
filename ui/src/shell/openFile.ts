import { extensionOf } from "./files";
import type { OpenedFile } from "./types";

/** The picker's filter. */
export const ACCEPTED_TYPES = ".doc,.docx,.xls,.xlsx,.ppt,.pptx,.pdf";

/** Reads a picked file whole; null when it cannot be read. */
export async function readPickedFile(file: File): Promise<OpenedFile | null> {
  try {
    const buffer = new Uint8Array(await file.arrayBuffer());
    return { name: file.name, ext: extensionOf(file.name), buffer };
  } catch {
    return null;
  }
}
