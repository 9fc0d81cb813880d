import { readFileSync } from "node:fs";
import { expect, type Download, type Page } from "@playwright/test";

const FIXTURES = new URL("../../../fixtures/word-view/", import.meta.url);

export function fixture(name: string): Buffer {
  return readFileSync(new URL(name, FIXTURES));
}

export const SAVE_CAPTION = "保存 / 另存为 docx";
export const editor = (page: Page) => page.locator(".ov-docx-editor");
export const note = (page: Page) => page.locator(".ov-docx-note");
export const failureOverlay = (page: Page) => page.locator(".ov-docx-failure");

/** Opens a file through "打开文件" and the file chooser, and waits for the page to be read. */
export async function openWordFile(page: Page, name: string, content: Buffer) {
  if (page.url() === "about:blank") await page.goto("/");
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "打开文件" }).first().click();
  await (await chooser).setFiles({ name, mimeType: "application/octet-stream", buffer: content });
  await expect(page.getByRole("button", { name: SAVE_CAPTION })).toBeVisible();
  await expect(page.getByText("正在解析文档…")).toHaveCount(0);
}

/** Presses the save button and returns the delivered file's name and bytes. */
export async function saveDocx(page: Page): Promise<{ name: string; bytes: Buffer }> {
  const download: Promise<Download> = page.waitForEvent("download");
  await page.getByRole("button", { name: SAVE_CAPTION }).click();
  const done = await download;
  return { name: done.suggestedFilename(), bytes: readFileSync(await done.path()) };
}

/** Puts the caret at the end of the element's text and types. */
export async function typeAtEnd(page: Page, selector: string, text: string) {
  await editor(page)
    .locator(selector)
    .evaluate((el) => {
      (el.closest("[contenteditable=true]") as HTMLElement).focus();
      const range = document.createRange();
      range.selectNodeContents(el);
      range.collapse(false);
      const selection = getSelection()!;
      selection.removeAllRanges();
      selection.addRange(range);
    });
  await page.keyboard.type(text);
}
