import { describe, expect, it } from "vitest";
import { cellDisplayText, typedCellValue } from "../../src/sheet/cellValue";

describe("typed text → stored value", () => {
  it.each<[string, string | number]>([
    ["42", 42],
    ["007", 7],
    ["1.", 1],
    ["1.5", 1.5],
    [".5", 0.5],
    ["-.5e3", -500],
    ["+2E-2", 0.02],
    ["0x10", 16],
    ["0X1f", 31],
    ["0xFF", 255],
    ["0o17", 15],
    ["0O17", 15],
    ["0b101", 5],
    ["0B11", 3],
    ["\t 12 \u00a0", 12],
    ["\u3000-3\n", -3],
    ["\ufeff\u2028 4.25 \u205f\r", 4.25],
    ["1e-400", 0],
  ])("%j is the number %d", (text, expected) => {
    expect(typedCellValue(text)).toBe(expected);
  });

  it.each([
    "",
    " ",
    "\t\u3000",
    "0x",
    "0o8",
    "0b2",
    "-0x10",
    "1e",
    "e5",
    ".",
    "-",
    "1,000",
    "1 000",
    "12abc",
    "Infinity",
    "-Infinity",
    "NaN",
    "1e400",
    "-1e400",
    "0x" + "f".repeat(300),
    "１２",
    "\u0085 5",
  ])("%j stays the same text", (text) => {
    expect(typedCellValue(text)).toBe(text);
  });

  it("rounds numerals longer than a double holds to the nearest double", () => {
    expect(typedCellValue("12345678901234567890123")).toBe(1.2345678901234568e22);
    expect(typedCellValue("0." + "3".repeat(40))).toBe(1 / 3);
    // 2^53 + 1 lies halfway between two doubles and rounds to the even one.
    expect(typedCellValue("0x20000000000001")).toBe(2 ** 53);
    expect(typedCellValue("0x20000000000003")).toBe(2 ** 53 + 4);
    expect(typedCellValue("0b" + "1".repeat(64))).toBe(2 ** 64);
    expect(typedCellValue("0o" + "7".repeat(30))).toBe(8 ** 30);
  });
});

describe("value → field text", () => {
  it.each<[number | string | boolean | null, string]>([
    [42, "42"],
    [1.5, "1.5"],
    [0.1 + 0.2, "0.30000000000000004"],
    [1e21, "1e+21"],
    [999999999999999900000, "999999999999999900000"],
    [1e-7, "1e-7"],
    [0.000001, "0.000001"],
    [-1.5e-9, "-1.5e-9"],
    [-0, "-0"],
    [0, "0"],
    [true, "true"],
    [false, "false"],
    [null, ""],
    ["", ""],
    ["a\r\nb\nc\rd", "abcd"],
  ])("%j shows as %j", (value, text) => {
    expect(cellDisplayText(value)).toBe(text);
  });
});
