import { readFileSync } from "node:fs";
import { expect, type Download, type Page } from "@playwright/test";
import JSZip from "jszip";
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

/**
 * Opens a file the way a user does: "打开文件" and the file chooser. `content` is the file's
 * bytes, or the path of a file on disk named `name` (for files too large to pass as bytes).
 */
export async function openFile(
  page: Page,
  name: string,
  content: Buffer | string,
  timeout = 15_000,
) {
  if (page.url() === "about:blank") await page.goto("/");
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "打开文件" }).first().click();
  await (
    await chooser
  ).setFiles(
    typeof content === "string"
      ? content
      : { name, mimeType: "application/octet-stream", buffer: content },
  );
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

/**
 * Row number and cell texts of every drawn grid row, in order (cells hidden under a merged
 * range are not drawn).
 */
export function gridRows(page: Page) {
  return page.locator(".ov-sheet-area").evaluate((area) => {
    const rows = new Map<number, { number: string; cells: [number, string][] }>();
    for (const header of Array.from(area.querySelectorAll<HTMLElement>("[data-row-header]"))) {
      rows.set(Number(header.dataset.rowHeader), { number: header.textContent ?? "", cells: [] });
    }
    for (const cell of Array.from(area.querySelectorAll<HTMLElement>(".ov-sheet-cell"))) {
      rows.get(Number(cell.dataset.row))?.cells.push([Number(cell.dataset.col), cell.textContent ?? ""]);
    }
    return Array.from(rows.entries())
      .sort(([a], [b]) => a - b)
      .map(([, row]) => [row.number, ...row.cells.sort(([a], [b]) => a - b).map(([, text]) => text)]);
  });
}

/** The column letters shown above the grid. */
export function columnLetters(page: Page) {
  return page.locator(".ov-sheet-col").allTextContents();
}

/** The drawn cell of the grid at a 0-based row and column of the used range. */
export function gridCell(page: Page, row: number, col: number) {
  return page.locator(`.ov-sheet-cell[data-row="${row}"][data-col="${col}"]`);
}

/** Types `text` into a cell as a user does: double-click, the text, Enter. */
export async function editCell(page: Page, row: number, col: number, text: string) {
  await gridCell(page, row, col).dblclick();
  const editor = page.locator(".ov-sheet-editor");
  await editor.fill(text);
  await editor.press("Enter");
  await expect(editor).toHaveCount(0);
}

const MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const PKG_REL_NS = "http://schemas.openxmlformats.org/package/2006/relationships";

function columnName(index: number): string {
  let name = "";
  for (let n = index + 1; n > 0; n = Math.floor((n - 1) / 26)) {
    name = String.fromCharCode(65 + ((n - 1) % 26)) + name;
  }
  return name;
}

/**
 * A one-sheet .xlsx package of numbers, written directly and stored without compression: far
 * quicker than a general writer for the very large sheets that the tests need.
 */
export async function numericWorkbook(
  rowCount: number,
  columnCount: number,
  valueAt: (row: number, column: number) => number, // row 1-based, column 0-based
): Promise<Buffer> {
  const columns = Array.from({ length: columnCount }, (_, c) => columnName(c));
  const rows: string[] = [];
  for (let r = 1; r <= rowCount; r++) {
    let cells = "";
    for (let c = 0; c < columnCount; c++) {
      cells += `<c r="${columns[c]}${r}"><v>${valueAt(r, c)}</v></c>`;
    }
    rows.push(`<row r="${r}">${cells}</row>`);
  }
  const lastCell = `${columns[columnCount - 1]}${rowCount}`;
  const zip = new JSZip();
  zip.file(
    "[Content_Types].xml",
    `<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">` +
      `<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>` +
      `<Default Extension="xml" ContentType="application/xml"/>` +
      `<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>` +
      `<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>` +
      `</Types>`,
  );
  zip.file(
    "_rels/.rels",
    `<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="${PKG_REL_NS}">` +
      `<Relationship Id="rId1" Type="${REL_NS}/officeDocument" Target="xl/workbook.xml"/></Relationships>`,
  );
  zip.file(
    "xl/workbook.xml",
    `<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="${MAIN_NS}" xmlns:r="${REL_NS}">` +
      `<sheets><sheet name="Large" sheetId="1" r:id="rId1"/></sheets></workbook>`,
  );
  zip.file(
    "xl/_rels/workbook.xml.rels",
    `<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="${PKG_REL_NS}">` +
      `<Relationship Id="rId1" Type="${REL_NS}/worksheet" Target="worksheets/sheet1.xml"/></Relationships>`,
  );
  zip.file(
    "xl/worksheets/sheet1.xml",
    `<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="${MAIN_NS}">` +
      `<dimension ref="A1:${lastCell}"/><sheetData>${rows.join("")}</sheetData></worksheet>`,
  );
  return zip.generateAsync({ type: "nodebuffer", compression: "STORE" });
}
