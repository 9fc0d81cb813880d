import { afterEach, describe, expect, it, vi } from "vitest";
import { saveFile } from "../../src/shell/save";

describe("saveFile", () => {
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it("downloads under the given name and releases the address 4000 ms later", async () => {
    vi.useFakeTimers();
    const create = vi.spyOn(URL, "createObjectURL").mockReturnValue("blob:fake/1");
    const revoke = vi.spyOn(URL, "revokeObjectURL").mockImplementation(() => {});
    const clicked: { download: string; href: string; attached: boolean }[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (
      this: HTMLAnchorElement,
    ) {
      clicked.push({ download: this.download, href: this.href, attached: this.isConnected });
    });

    saveFile("报告 (final).xlsx", new Uint8Array([1, 2, 3]));

    const blob = create.mock.calls[0]![0] as Blob;
    expect(blob.type).toBe("");
    expect(new Uint8Array(await blob.arrayBuffer())).toEqual(new Uint8Array([1, 2, 3]));
    expect(clicked).toEqual([
      { download: "报告 (final).xlsx", href: "blob:fake/1", attached: true },
    ]);
    expect(document.querySelector("a[download]")).toBeNull();

    vi.advanceTimersByTime(3999);
    expect(revoke).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(revoke).toHaveBeenCalledWith("blob:fake/1");
  });
});
