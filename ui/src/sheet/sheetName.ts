/** Longest sheet name a workbook accepts, in UTF-16 units as spreadsheet programs count. */
export const MAX_SHEET_NAME_LENGTH = 31;

/**
 * The sheet name cut to its first 31 characters. Characters outside the basic plane take
 * two units, as the workbook writer and spreadsheet programs count them; the cut never
 * splits one, so the result is always a name the writer accepts.
 */
export function savedSheetName(name: string): string {
  if (name.length <= MAX_SHEET_NAME_LENGTH) return name;
  let end = MAX_SHEET_NAME_LENGTH;
  const last = name.charCodeAt(end - 1);
  if (last >= 0xd800 && last <= 0xdbff) end -= 1;
  return name.slice(0, end);
}
