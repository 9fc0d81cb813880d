import { expect, test } from "@playwright/test";
import JSZip from "jszip";
import * as XLSX from "xlsx";
import { gridRows, openFile, readDownload, saveWorkbook } from "./workbook";

// Names longer than 31 characters cannot be written by ordinary tools; rename in the package.
async function workbookWithLongName(longName: string): Promise<Buffer> {
  const book = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet([["长名"]]), "LONGNAME");
  XLSX.utils.book_append_sheet(book, {}, "Empty");
  const zip = await JSZip.loadAsync(XLSX.write(book, { type: "buffer", bookType: "xlsx" }));
  const workbookXml = await zip.file("xl/workbook.xml")!.async("string");
  zip.file("xl/workbook.xml", workbookXml.replace('name="LONGNAME"', `name="${longName}"`));
  return zip.generateAsync({ type: "nodebuffer", compression: "DEFLATE" });
}

test("an empty sheet shows one empty cell, and a long name shows whole", async ({
  page,
}) => {
  const longName = "一二三四五六七八九十".repeat(3) + "末尾四个字"; // 35 characters
  await openFile(page, "names.xlsx", await workbookWithLongName(longName));
  await expect(page.getByRole("button", { name: longName, exact: true })).toHaveClass(
    "btn primary",
  );

  await page.getByRole("button", { name: "Empty", exact: true }).click();
  expect(await gridRows(page)).toEqual([["1", ""]]);

  // Saved without edits, the package keeps its sheets as they were.
  const { book } = await readDownload(await saveWorkbook(page));
  expect(book.SheetNames).toEqual([longName, "Empty"]);
  expect(book.Sheets[longName].A1.v).toBe("长名");
  expect(book.Sheets.Empty.A1).toBeUndefined();
});
