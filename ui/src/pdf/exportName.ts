/**
 * Name of the annotated copy: the final ".pdf" (any letter case) becomes
 * "_annotated.pdf"; a name without it gets "_annotated.pdf" appended.
 */
export function annotatedName(name: string): string {
  const stem = /\.pdf$/i.test(name) ? name.slice(0, -4) : name;
  return `${stem}_annotated.pdf`;
}
