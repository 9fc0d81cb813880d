import { describe, expect, it } from "vitest";
import { stageBackground, withRun } from "../../src/slides/presentation";

describe("presentation rules", () => {
  it("takes a stage background only as # and six hex digits (or the failure slide's #fff)", () => {
    const cases: [string | undefined, string][] = [
      ["#1A2B3C", "#1A2B3C"],
      ["#fff", "#fff"],
      ["red", "#FFFFFF"],
      ["#12345", "#FFFFFF"],
      ["#123456; background:url(x)", "#FFFFFF"],
      [undefined, "#FFFFFF"],
    ];
    for (const [color, expected] of cases) expect(stageBackground(color)).toBe(expected);
  });

  it("replaces one entry of one slide and nothing else", () => {
    const runs = [["a", "b"], ["c"]];
    const next = withRun(runs, 0, 1, "");
    expect(next).toEqual([["a", ""], ["c"]]);
    expect(runs).toEqual([["a", "b"], ["c"]]);
    expect(next[1]).toBe(runs[1]);
    expect(withRun(runs, 1, 5, "x")).toBe(runs);
  });
});
