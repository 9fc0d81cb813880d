import { readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { beforeAll, describe, expect, it, vi } from "vitest";
import { loadEngine } from "../../src/engine/bridge";
import { openPresentation, replaceSlideTexts } from "../../src/engine/slides";

const fixtures = resolve(__dirname, "../../../fixtures");
const fixture = (path: string) => new Uint8Array(readFileSync(join(fixtures, path)));

beforeAll(async () => {
  // Node cannot fetch the .wasm by file path: hand the module its binary.
  const dir = process.env.ORVANE_WASM_DIR ?? resolve(__dirname, "../../../build/engine-wasm-out");
  await loadEngine({ wasmBinary: readFileSync(join(dir, "orvane-engine.wasm")) });
});

const failureOf = (promise: Promise<unknown>) =>
  promise.then(
    () => "no failure",
    (e: Error) => e.message,
  );

describe("presentations through the bridge", () => {
  it("opens a package, draws one slide at a time, and forgets it once closed", async () => {
    const deck = await openPresentation(fixture("slides/lo-16x9.pptx"));
    expect([deck.W, deck.H, deck.legacy, deck.runs.length]).toEqual([12192000, 6858000, false, 3]);
    expect(deck.runs[0]![0]).toBe("Quarterly review");
    expect(deck.bgColors).toHaveLength(3);
    expect(deck.drawing(0)).toMatch(/^<svg[^]*Quarterly review[^]*<\/svg>$/);
    expect(deck.drawing(3)).toBe("");
    deck.close();
    expect(deck.drawing(0)).toBe("");
  });

  it("shares each picture of the deck's elements as one blob URL, revoked once closed", async () => {
    const made: string[] = [];
    const revoked: string[] = [];
    const create = vi.spyOn(URL, "createObjectURL").mockImplementation(() => {
      made.push(`blob:picture-${made.length}`);
      return made[made.length - 1]!;
    });
    const revoke = vi.spyOn(URL, "revokeObjectURL").mockImplementation((url) => void revoked.push(url));
    try {
      // Slide 2 shows media/image1.png twice (a picture and a video's poster), slide 3
      // media/image2.png as its background.
      const deck = await openPresentation(fixture("slides/lo-16x9.pptx"));
      const hrefs = (index: number) =>
        [...deck.drawingElement(index)!.querySelectorAll("image")].map((i) => i.getAttribute("href"));
      expect(hrefs(1)).toEqual(["blob:picture-0", "blob:picture-0"]);
      expect(hrefs(2)).toEqual(["blob:picture-1"]);
      expect(hrefs(1)).toEqual(["blob:picture-0", "blob:picture-0"]);
      expect(made).toHaveLength(2);
      expect(deck.drawingElement(1)!.outerHTML).not.toContain("data:");
      expect(deck.drawing(1)).toContain('href="data:image/png;base64,');
      deck.close();
      expect(revoked.sort()).toEqual(made);
      expect(deck.drawingElement(1)).toBeNull();
    } finally {
      create.mockRestore();
      revoke.mockRestore();
    }
  });

  it("writes replaced texts into a copy of the package, which opens with them", async () => {
    const original = fixture("slides/lo-16x9.pptx");
    const copy = original.slice();
    const deck = await openPresentation(original);
    const runs = deck.runs.map((slide) => slide.slice());
    deck.close();
    runs[0]![0] = "季度回顾 <R&D> \"引号\" C:\\tmp 😀";
    const saved = await replaceSlideTexts(original, runs);
    expect(original).toEqual(copy);

    const again = await openPresentation(saved);
    expect(again.runs).toEqual(runs);
    again.close();
  });

  it("drops a lone surrogate from a written text and keeps the characters around it", async () => {
    const original = fixture("slides/lo-16x9.pptx");
    const deck = await openPresentation(original);
    const runs = deck.runs.map((slide) => slide.slice());
    deck.close();
    runs[0]![0] = "A\uD800B \uDC00C 😀";
    const again = await openPresentation(await replaceSlideTexts(original, runs));
    expect(again.runs[0]![0]).toBe("AB C 😀");
    again.close();
  });

  it("reads a compound file as a legacy deck, whatever it is called", async () => {
    const deck = await openPresentation(fixture("ppt/three-slides.ppt"));
    expect(deck.legacy).toBe(true);
    expect(deck.runs).toEqual([[], [], []]);
    // Drawn as its shapes: the text boxes' fills and their texts, broken to the boxes.
    expect(deck.drawing(0)).toContain('fill="#729FCF"');
    expect(deck.drawing(0)).toContain("中文");
    deck.close();
  });

  it("answers unreadable files with the readers' messages", async () => {
    expect(await failureOf(openPresentation(fixture("containers/hello.doc")))).toBe(
      "缺少 PowerPoint Document 流",
    );
    expect(await failureOf(openPresentation(fixture("containers/hello.docx")))).toContain(
      "ppt/presentation.xml",
    );
    expect(await failureOf(openPresentation(new Uint8Array([1, 2, 3])))).not.toBe("no failure");
    expect(await failureOf(replaceSlideTexts(new Uint8Array([1, 2, 3]), [["x"]]))).not.toBe(
      "no failure",
    );
  });
});
