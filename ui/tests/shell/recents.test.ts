import { beforeEach, describe, expect, it } from "vitest";
import {
  addRecent,
  loadRecents,
  parseRecents,
  RECENTS_KEY,
  serializeRecents,
  storeRecents,
  type RecentFile,
} from "../../src/shell/recents";

const recent = (name: string, lastOpen = 1, path?: string): RecentFile =>
  path === undefined ? { name, ext: "pdf", lastOpen } : { name, ext: "pdf", lastOpen, path };

describe("parseRecents", () => {
  it.each([
    ["missing", null],
    ["not JSON", "{oops"],
    ["an object", '{"name":"a.pdf"}'],
    ["a number", "42"],
    ["null", "null"],
    ["a string", '"a.pdf"'],
  ])("starts empty when the stored value is %s", (_what, text) => {
    expect(parseRecents(text)).toEqual([]);
  });

  it("keeps stored records, with their paths, in order", () => {
    const text = JSON.stringify([
      { name: "b.docx", ext: "docx", lastOpen: 2, path: "C:\\docs\\b.docx" },
      { name: "a.pdf", ext: "pdf", lastOpen: 1 },
    ]);
    expect(parseRecents(text)).toEqual([
      { name: "b.docx", ext: "docx", lastOpen: 2, path: "C:\\docs\\b.docx" },
      { name: "a.pdf", ext: "pdf", lastOpen: 1 },
    ]);
  });

  it("skips elements that are no file record instead of failing the whole list", () => {
    const good = { name: "a.pdf", ext: "pdf", lastOpen: 1 };
    const text = JSON.stringify([null, 3, { ext: "pdf" }, good]);
    expect(parseRecents(text)).toEqual([recent("a.pdf")]);
  });
});

describe("addRecent", () => {
  it("moves a reopened file to the top, once", () => {
    const list = [recent("a.pdf", 1), recent("b.pdf", 2)];
    expect(addRecent(list, recent("b.pdf", 3))).toEqual([recent("b.pdf", 3), recent("a.pdf", 1)]);
  });

  it("treats a stored entry with a path as a different file", () => {
    const list = [recent("a.pdf", 1, "D:\\a.pdf")];
    expect(addRecent(list, recent("a.pdf", 2))).toEqual([
      recent("a.pdf", 2),
      recent("a.pdf", 1, "D:\\a.pdf"),
    ]);
  });

  it("drops the oldest entry at the 21st distinct file", () => {
    let list: RecentFile[] = [];
    for (let i = 1; i <= 21; i++) list = addRecent(list, recent(`f${i}.pdf`, i));
    expect(list).toHaveLength(20);
    expect(list[0]!.name).toBe("f21.pdf");
    expect(list[19]!.name).toBe("f2.pdf");
  });
});

describe("stored form", () => {
  beforeEach(() => localStorage.clear());

  it("writes the keys name, ext, lastOpen in that order and path only when present", () => {
    const text = serializeRecents([
      { lastOpen: 5, ext: "xlsx", name: "t.xlsx" },
      { path: "/p/a.pdf", lastOpen: 1, ext: "pdf", name: "a.pdf" },
    ]);
    expect(text).toBe(
      '[{"name":"t.xlsx","ext":"xlsx","lastOpen":5},' +
        '{"name":"a.pdf","ext":"pdf","lastOpen":1,"path":"/p/a.pdf"}]',
    );
  });

  it("round-trips through the page storage", () => {
    storeRecents([recent("a.pdf", 7)]);
    expect(localStorage.getItem(RECENTS_KEY)).toBe('[{"name":"a.pdf","ext":"pdf","lastOpen":7}]');
    expect(loadRecents()).toEqual([recent("a.pdf", 7)]);
  });
});
