import { expect, it } from "vitest";
import { savedSheetName } from "../../src/sheet/sheetName";

it.each<[string, string]>([
  ["Sheet1", "Sheet1"],
  ["a".repeat(31), "a".repeat(31)],
  ["abcdefghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnopqrstuvwxyz01234"],
  ["工作表".repeat(12), "工作表".repeat(10) + "工"],
  // Characters outside the basic plane count twice, as the writer counts them, and are
  // never split.
  ["😀".repeat(35), "😀".repeat(15)],
  ["x".repeat(29) + "😀tail", "x".repeat(29) + "😀"],
  ["x".repeat(30) + "😀tail", "x".repeat(30)],
])("a sheet is saved under its first 31 characters: %j", (name, saved) => {
  expect(savedSheetName(name)).toBe(saved);
});
