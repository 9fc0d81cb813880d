import { describe, expect, it } from "vitest";
import { readPickedFile } from "../../src/shell/openFile";

describe("readPickedFile", () => {
  it("builds the record from the picked name and the whole content", async () => {
    const file = new File([new Uint8Array([0x50, 0x4b, 3, 4])], "Report.DOCX");
    expect(await readPickedFile(file)).toEqual({
      name: "Report.DOCX",
      ext: "docx",
      buffer: new Uint8Array([0x50, 0x4b, 3, 4]),
    });
  });

  it("gives nothing for a file that cannot be read", async () => {
    const file = new File([], "gone.pdf");
    file.arrayBuffer = () => Promise.reject(new DOMException("file vanished", "NotFoundError"));
    expect(await readPickedFile(file)).toBeNull();
  });
});
