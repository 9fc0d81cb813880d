import { expect, type Locator, type Page } from "@playwright/test";

// Helpers for driving the workspace in the end-to-end tests.

export interface PickedFile {
  name: string;
  mimeType?: string;
  buffer?: Buffer;
}

/** Opens files one by one through the sidebar's "打开文件" button and the file picker. */
export async function openFiles(page: Page, ...files: (string | PickedFile)[]): Promise<void> {
  for (const f of files) {
    const file = typeof f === "string" ? { name: f } : f;
    const before = await tabs(page).count();
    const chooser = page.waitForEvent("filechooser");
    await page.locator(".ov-sidebar").getByRole("button", { name: "打开文件" }).click();
    await (
      await chooser
    ).setFiles({
      name: file.name,
      mimeType: file.mimeType ?? "application/octet-stream",
      buffer: file.buffer ?? Buffer.from(`content of ${file.name}`),
    });
    await expect(tabs(page)).toHaveCount(before + 1);
  }
}

export const tabs = (page: Page): Locator => page.locator(".ov-tab");
export const activeTab = (page: Page): Locator => page.locator(".ov-tab.active");
export const tab = (page: Page, name: string): Locator => tabs(page).filter({ hasText: name });
export const main = (page: Page): Locator => page.locator(".ov-main");
export const recentNames = (page: Page): Promise<string[]> =>
  page.locator(".ov-recent").allTextContents();

export async function storedRecents(page: Page): Promise<unknown> {
  return page.evaluate(() => JSON.parse(localStorage.getItem("ov_office_recents") ?? "null"));
}

/** Tags the element so a test can tell whether a later step replaced it. */
export async function mark(locator: Locator): Promise<void> {
  await locator.evaluate((el) => el.setAttribute("data-test-mark", "1"));
}
