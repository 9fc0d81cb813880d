import { expect, test } from "@playwright/test";
import { mammothBlocks } from "../../tests/word/docxOracle";
import { editor, failureOverlay, note, openWordFile, saveDocx } from "./wordView";
import { readFileSync } from "node:fs";

const workbook = readFileSync(new URL("../../../fixtures/sheet-view/two-sheets.xls", import.meta.url));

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

  test("text typed into the empty page of a failed file is saved", async ({ page }) => {
    await openWordFile(page, "notes.docx", Buffer.from("not a package"));
    await editor(page).click();
    await page.keyboard.type("typed");
    await page.keyboard.press("Enter");
    await page.keyboard.type("second");
    const saved = await saveDocx(page);
    expect(saved.name).toBe("notes.docx");
    expect((await mammothBlocks(saved.bytes)).blocks).toEqual([
      { tag: "p", text: "typed" },
      { tag: "p", text: "second" },
    ]);
  });
});
