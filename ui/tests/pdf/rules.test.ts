import { describe, expect, it } from "vitest";
import { committedHighlight, toNormalized, type DragState } from "../../src/pdf/annotations";
import { annotatedName } from "../../src/pdf/exportName";

const dragFrom = (x: number, y: number): DragState => ({ page: 2, startX: x, startY: y, points: [] });

describe("highlight commit rule", () => {
  it.each([
    { name: "too narrow", from: [0.2, 0.2], to: [0.205, 0.5], box: null },
    { name: "too low", from: [0.2, 0.2], to: [0.5, 0.21], box: null },
    { name: "exactly the limit", from: [0, 0], to: [0.01, 0.5], box: null },
    { name: "a single point", from: [0.3, 0.3], to: [0.3, 0.3], box: null },
    { name: "forward", from: [0.2, 0.2], to: [0.22, 0.5], box: [0.2, 0.2, 0.02, 0.3] },
    { name: "backward", from: [0.22, 0.5], to: [0.2, 0.2], box: [0.2, 0.2, 0.02, 0.3] },
    { name: "up and right", from: [0.2, 0.5], to: [0.22, 0.2], box: [0.2, 0.2, 0.02, 0.3] },
  ])("$name", ({ from, to, box }) => {
    const mark = committedHighlight(dragFrom(from[0], from[1]), { x: to[0], y: to[1] });
    if (box === null) {
      expect(mark).toBeNull();
      return;
    }
    expect(mark).toMatchObject({ type: "highlight", page: 2, color: "#FFE066" });
    [mark!.x, mark!.y, mark!.w, mark!.h].forEach((v, i) => expect(v).toBeCloseTo(box[i], 12));
  });
});

describe("toNormalized", () => {
  it("measures from the layer's on-screen box", () => {
    const layer = document.createElement("div");
    layer.getBoundingClientRect = () => new DOMRect(100, 50, 400, 200);
    expect(toNormalized(layer, 100, 50)).toEqual({ x: 0, y: 0 });
    expect(toNormalized(layer, 300, 200)).toEqual({ x: 0.5, y: 0.75 });
    expect(toNormalized(layer, 20, 260)).toEqual({ x: -0.2, y: 1.05 });
  });
});

describe("annotatedName", () => {
  it.each([
    ["Report.PDF", "Report_annotated.pdf"],
    ["a.pdf.pdf", "a.pdf_annotated.pdf"],
    ["年度报告.Pdf", "年度报告_annotated.pdf"],
    [".pdf", "_annotated.pdf"],
    ["scan.pdf.bak", "scan.pdf.bak_annotated.pdf"],
    ["notes", "notes_annotated.pdf"],
  ])("%s → %s", (name, saved) => expect(annotatedName(name)).toBe(saved));
});
