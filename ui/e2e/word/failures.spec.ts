import { expect, test } from "@playwright/test";
import { SAVE_CAPTION, editor, failureOverlay, note, openWordFile } from "./wordView";
import { readFileSync } from "node:fs";

const workbook = readFileSync(new URL("../../../fixtures/sheet-view/two-sheets.xls", import.meta.url));
const encrypted = readFileSync(new URL("../../../fixtures/word-save/encrypted.docx", import.meta.url));

test.describe("failure notes", () => {
  for (const [what, name, bytes, expected] of [
    [
      "a compound file without a Word stream takes the legacy route",
      "locked.docx",
      workbook,
      "解析失败：旧版 Word 97-2003 二进制格式（.doc）读取失败（缺少 WordDocument 流）。请用 Word/WPS 打开后「另存为 .docx」再打开。",
    ],
    ["text saved as .doc goes to the converter", "notes.doc", Buffer.from("<html>not Word</html>"), /^解析失败：.+/],
  ] as const) {
    test(what, async ({ page }) => {
      await openWordFile(page, name, bytes);
      await expect(note(page)).toHaveText(expected);
      await expect(failureOverlay(page)).toHaveText(expected);
      await expect(editor(page)).toBeEmpty();
    });
  }

  test("a failed file cannot be saved, even after typing into its empty page", async ({ page }) => {
    await openWordFile(page, "notes.docx", Buffer.from("not a package"));
    await editor(page).click();
    await page.keyboard.type("typed");
    await expect(page.getByRole("button", { name: SAVE_CAPTION })).toBeDisabled();
  });

  test("a password-protected package is refused as encrypted", async ({ page }) => {
    await openWordFile(page, "secret.docx", encrypted);
    await expect(note(page)).toHaveText(
      "解析失败：旧版 Word 97-2003 二进制格式（.doc）读取失败（文档已加密或混淆，暂不支持打开）。请用 Word/WPS 打开后「另存为 .docx」再打开。",
    );
    await expect(page.getByRole("button", { name: SAVE_CAPTION })).toBeDisabled();
  });
});
