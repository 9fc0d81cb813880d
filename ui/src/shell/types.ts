/** One opened file, kept unchanged by its tab; views read it and never change it. */
export interface OpenedFile {
  /** The file's name with extension, as the picker gave it. */
  name: string;
  /** Lower-case extension without the dot; empty when the name has no dot. */
  ext: string;
  /** The complete file content, read once at opening. */
  buffer: Uint8Array;
}

/** Props every document view is created with. */
export interface DocumentViewProps {
  file: OpenedFile;
}
