import { describe, expect, it } from "vitest";
import { extensionOf, isCompoundFile } from "../../src/shell/files";

describe("extensionOf", () => {
  it.each([
    ["Report.PDF", "pdf"],
    ["a.tar.gz", "gz"],
    ["README", ""],
    ["notes.txt", "txt"],
    ["trailing.", ""],
    [".hidden", "hidden"],
  ])("%s → %s", (name, ext) => expect(extensionOf(name)).toBe(ext));
});

describe("isCompoundFile", () => {
  const signature = [0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1];
  it("needs all eight signature bytes", () => {
    expect(isCompoundFile(new Uint8Array(signature.slice(0, 7)))).toBe(false);
    expect(isCompoundFile(new Uint8Array(signature))).toBe(true);
    expect(isCompoundFile(new Uint8Array([...signature, 0, 1, 2]))).toBe(true);
  });
  it("rejects ZIP packages and empty buffers", () => {
    expect(isCompoundFile(new Uint8Array([0x50, 0x4b, 3, 4, 0, 0, 0, 0]))).toBe(false);
    expect(isCompoundFile(new Uint8Array())).toBe(false);
  });
});
