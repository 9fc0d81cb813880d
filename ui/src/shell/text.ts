// White-space trimming shared by every view that trims or blank-tests a text. The set is
// spelled out so the result never depends on an engine's idea of white space.
const WHITE = "\\t-\\r \\u00a0\\u1680\\u2000-\\u200a\\u2028\\u2029\\u202f\\u205f\\u3000\\ufeff";
const EDGES = new RegExp(`^[${WHITE}]+|[${WHITE}]+$`, "g");

/** Removes white space at both ends of the text; nothing inside the text changes. */
export function trimWhiteSpace(text: string): string {
  return text.replace(EDGES, "");
}

/** True when the text is empty or holds only white space. */
export function isBlank(text: string): boolean {
  return trimWhiteSpace(text) === "";
}
