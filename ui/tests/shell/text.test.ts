import { describe, expect, it } from "vitest";
import { isBlank, trimWhiteSpace } from "../../src/shell/text";

const TRIMMED = [
  ..."\t\n\u000b\u000c\r \u00a0\u1680\u2028\u2029\u202f\u205f\u3000\ufeff",
  ...Array.from({ length: 11 }, (_, i) => String.fromCharCode(0x2000 + i)),
];

describe("trimWhiteSpace", () => {
  it.each(TRIMMED.map((c) => [c.charCodeAt(0).toString(16), c]))(
    "removes U+%s at both ends",
    (_code, c) => expect(trimWhiteSpace(`${c}${c}a${c}b${c}`)).toBe(`a${c}b`),
  );

  it.each([
    ["zero-width space", "\u200b"],
    ["next line", "\u0085"],
    ["Mongolian vowel separator", "\u180e"],
  ])("keeps the %s", (_name, c) => expect(trimWhiteSpace(`${c}a${c}`)).toBe(`${c}a${c}`));
});

describe("isBlank", () => {
  it.each([
    ["", true],
    [" \u3000\t\n", true],
    ["\u200b", false],
    [" x ", false],
  ])("%j → %s", (text, blank) => expect(isBlank(text)).toBe(blank));
});
