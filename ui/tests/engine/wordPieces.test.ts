import { describe, expect, it } from "vitest";
import { cutAtBlocks, PIECE_BYTES } from "../../src/engine/word";

describe("cutAtBlocks", () => {
  it("cuts at block and row ends once a piece is big enough, marking pieces that go on with a table", () => {
    const big = "x".repeat(PIECE_BYTES);
    const text = `<p>${big}</p><table><tr><td>${big}</td></tr><tr><td>a</td></tr><tr><td>${big}</td></tr><tr><td>b</td></tr></table><p>end</p>`;
    const bytes = new TextEncoder().encode(text);
    const after = (part: string, from = 0) => text.indexOf(part, from) + part.length;
    const blockEnds = [after("</p>"), after("</table>"), text.length];
    const rowEnds = [after("</tr>"), after("a</td></tr>"), after(`${big}</td></tr>`, after("a</td></tr>"))];
    const { pieces, continuesTable } = cutAtBlocks(bytes, blockEnds, rowEnds);
    expect(pieces.join("")).toBe(text);
    expect(pieces.map((p) => p.slice(0, 12))).toEqual(["<p>xxxxxxxxx", "<table><tr><", "<tr><td>a</t", "<tr><td>b</t"]);
    expect(continuesTable).toEqual([false, false, true, true]);
    // Cut points out of order or beyond the text are passed over.
    expect(cutAtBlocks(bytes, [text.length + 5, -1, 0]).pieces).toEqual([text]);
  });
});
