import { readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import { loadEngine, withEngineBytes, type EngineBytes, type EngineModule } from "../../src/engine/bridge";

// The engine's side of page measuring, driven with stand-in measuring functions: the
// raw exports are used so that the page's own canvas function is never installed here.
interface Exports extends EngineModule {
  slidesSetTextMeasurer(measure: (font: string, text: string) => number): void;
  slidesOpen(bytes: EngineBytes): { handle: number; error?: string };
  slidesDrawing(handle: number, index: number): string;
  slidesClose(handle: number): void;
}

const deck = new Uint8Array(readFileSync(resolve(__dirname, "../../../fixtures/slides/lo-16x9.pptx")));
let engine: Exports;
let estimatedSpans: number;

beforeAll(async () => {
  const dir = process.env.ORVANE_WASM_DIR ?? resolve(__dirname, "../../../build/engine-wasm-out");
  engine = (await loadEngine({ wasmBinary: readFileSync(join(dir, "orvane-engine.wasm")) })) as Exports;
  estimatedSpans = spans(drawings()); // no function registered: the width estimate
});

const spans = (svgs: string[]) => svgs.join("").split("<tspan").length - 1;

/** Every slide's drawing, opened anew. */
function drawings(): string[] {
  const opened = withEngineBytes(engine, deck, (b) => engine.slidesOpen(b));
  expect(opened.error).toBeUndefined();
  const out: string[] = [];
  for (let i = 0, d: string; (d = engine.slidesDrawing(opened.handle, i)) !== ""; i++) out.push(d);
  engine.slidesClose(opened.handle);
  return out;
}


describe("measuring slide text through the page", () => {
  it("asks once per distinct font and text, in the slide font list, and fits with the widths", () => {
    const asked: string[] = [];
    engine.slidesSetTextMeasurer((font, text) => {
      asked.push(`${font}|${text}`);
      return [...text].length * 200; // very wide: one character per line
    });
    const measured = drawings();
    expect(asked.length).toBeGreaterThan(0);
    expect(new Set(asked).size).toBe(asked.length);
    for (const key of asked) {
      // The deck's own typeface, where a run names one, comes before the slide fonts.
      expect(key).toMatch(
        /^(italic )?(bold )?\d+(\.\d+)?pt ("[^"]+", )*"PingFang SC", "Microsoft YaHei", sans-serif\|/,
      );
    }
    expect(spans(measured)).toBeGreaterThan(estimatedSpans);

    // Drawn again: every width comes from the cache.
    const before = asked.length;
    drawings();
    expect(asked.length).toBe(before);
  });

  it("falls back to the estimate once the function cannot measure, and without a function", () => {
    let calls = 0;
    engine.slidesSetTextMeasurer(() => (calls++ === 0 ? -1 : 1));
    expect(spans(drawings())).toBe(estimatedSpans);
    drawings();
    expect(calls).toBe(1);

    engine.slidesSetTextMeasurer(undefined as unknown as () => number);
    expect(spans(drawings())).toBe(estimatedSpans);
  });
});
