/** Longest sheet name a workbook accepts. */
export const MAX_SHEET_NAME_LENGTH = 31;

/** The sheet name cut to its first 31 characters, counted as code points. */
export function savedSheetName(name: string): string {
  const codePoints = Array.from(name);
  return codePoints.length <= MAX_SHEET_NAME_LENGTH
    ? name
    : codePoints.slice(0, MAX_SHEET_NAME_LENGTH).join("");
}
