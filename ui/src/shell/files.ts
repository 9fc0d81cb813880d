// Small rules on files that the workspace and the document views share.

/** The extension rule: text after the last ".", lower-cased; empty when there is no ".". */
export function extensionOf(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot < 0 ? "" : name.slice(dot + 1).toLowerCase();
}

const COMPOUND_FILE_SIGNATURE = [0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1];

/** True when the bytes begin with the compound-file (legacy Office) signature. */
export function isCompoundFile(bytes: Uint8Array): boolean {
  return (
    bytes.length >= COMPOUND_FILE_SIGNATURE.length &&
    COMPOUND_FILE_SIGNATURE.every((b, i) => bytes[i] === b)
  );
}
