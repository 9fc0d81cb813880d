/** The saved file's name: one trailing ".doc" or ".docx" (any case) replaced by ".docx". */
export function docxFileName(name: string): string {
  return name.replace(/\.docx?$/i, "") + ".docx";
}
