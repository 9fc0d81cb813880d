import { readFileSync } from "node:fs";
import { expect, type Download, type Page } from "@playwright/test";
import * as XLSX from "xlsx";

const FIXTURES = new URL("../../../fixtures/sheet-view/", import.meta.url);

export function fixture(name: string): Buffer {
  return readFileSync(new URL(name, FIXTURES));
}

/** An .xlsx package of the given rows, written by SheetJS. */
export function workbookOf(sheets: Record<string, unknown[][]>): Buffer {
  const book = XLSX.utils.book_new();
  for (const [name, rows] of Object.entries(sheets)) {
    XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet(rows), name);
  }
  return XLSX.write(book, { type: "buffer", bookType: "xlsx", compression: true });
}

/** Opens a file the way a user does: "打开文件" and the file chooser. */
export async function openFile(page: Page, name: string, buffer: Buffer, timeout = 15_000) {
  if (page.url() === "about:blank") await page.goto("/");
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "打开文件" }).first().click();
  await (await chooser).setFiles({ name, mimeType: "application/octet-stream", buffer });
  const saveButton = page.getByRole("button", { name: /保存 \/ 另存为 xlsx/ });
  await expect(saveButton).toBeVisible({ timeout });
  await expect(page.getByText("解析中…")).toHaveCount(0, { timeout });
}

/** Presses the view's save button and returns the download it delivers. */
export async function saveWorkbook(page: Page): Promise<Download> {
  const download = page.waitForEvent("download");
  await page.getByRole("button", { name: /保存 \/ 另存为 xlsx/ }).click();
  return download;
}

/** The delivered bytes, read back by SheetJS. */
export async function readDownload(download: Download) {
  const bytes = readFileSync(await download.path());
  return { bytes, book: XLSX.read(bytes, { type: "buffer" }) };
}

/** Row number and field texts of every drawn grid row. */
export function gridRows(page: Page) {
  return page.locator("table tr[data-row]").evaluateAll((rows) =>
    rows.map((row) => {
      const cells = Array.from((row as HTMLTableRowElement).cells);
      return [
        cells[0].textContent ?? "",
        ...cells.slice(1).map((cell) => cell.querySelector("input")!.value),
      ];
    }),
  );
}
