import { expect, test } from "@playwright/test";
import { mammothBlocks } from "../../tests/word/docxOracle";
import { SAVE_CAPTION, editor, fixture, note, openWordFile, saveDocx, typeAtEnd } from "./wordView";

const PICTURE_NOTICE = "该图片格式暂不支持预览（如 EMF/WMF 矢量图），正文内容不受影响";

test(".docx: one editable page, EMF notice box, edits saved into the document and reopened", async ({
  page,
}) => {
  await openWordFile(page, "report.docx", fixture("report.docx"));
  const body = editor(page);
  await expect(body).toHaveAttribute("contenteditable", "true");
  // LibreOffice's WMF fallback picture is more than the page can draw, and the note says so.
  await expect(note(page)).toHaveText("部分内容未能在页面显示：Picture type not shown: image/x-wmf");
  await expect(body.locator("h1")).toHaveText("季度报告");
  await expect(body.locator("th").first()).toHaveText("地区");
  await expect(body.locator("li").first()).toContainText("Fruit");
  // The PNG is drawn; the EMF gives way to the notice box inside its paragraph.
  await expect(body.locator("p", { hasText: "A PNG" }).locator("div")).toHaveText(PICTURE_NOTICE);
  await expect(body.locator("img")).toHaveCount(1);
  expect(await body.locator("img").evaluate((img: HTMLImageElement) => img.naturalWidth)).toBe(2);

  await typeAtEnd(page, "p >> nth=0", "已审阅");
  await typeAtEnd(page, "p >> text=The end.", "");
  await page.keyboard.press("Enter");
  await page.keyboard.type("新段落");

  const saved = await saveDocx(page);
  expect(saved.name).toBe("report.docx");
  const { blocks } = await mammothBlocks(saved.bytes);
  expect(blocks).toEqual([
    { tag: "h1", text: "季度报告" },
    { tag: "p", text: "本季度收入增长 12%，详见下表。已审阅" },
    { tag: "h2", text: "Details" },
    { tag: "p", text: "First line\nsecond line" },
    // The save keeps the document's own list and heading levels.
    { tag: "ul", text: "FruitAppleVegetables" },
    { tag: "table", rows: [["地区", "金额"], ["华东", "120|含税"]] },
    { tag: "h5", text: "Small heading" },
    { tag: "p", text: "A PNG  and an EMF  picture." },
    { tag: "p", text: "The end." },
    { tag: "p", text: "新段落" },
  ]);

  await openWordFile(page, "report.docx", saved.bytes);
  await expect(page.locator(".ov-tab")).toHaveCount(2);
  await expect(body.locator("h1")).toHaveText("季度报告");
  await expect(body).toContainText("详见下表。已审阅");
  await expect(body.locator("p", { hasText: "新段落" })).toHaveCount(1);
  // The header row is still the table's header.
  await expect(body.locator("th").first()).toHaveText("地区");
  await expect(body.locator("td").nth(1)).toHaveText("120含税");
  // Both pictures are still there: the PNG drawn, the WMF behind its notice box.
  await expect(body.locator("img")).toHaveCount(1);
  await expect(body.locator("p", { hasText: "A PNG" }).locator("div")).toHaveText(PICTURE_NOTICE);
});

test(".doc: read with its formatting, saved as .docx and reopened", async ({ page }) => {
  await openWordFile(page, "report.doc", fixture("report.doc"));
  // Its EMF picture is the one thing the page cannot show.
  await expect(note(page)).toHaveText("部分内容未能在页面显示：Picture of a kind the page cannot show (kept by a save)");
  const body = editor(page);
  await expect(body.locator("h1")).toHaveText("季度报告");
  await expect(body.locator("strong")).toHaveText("12%");
  await expect(body.locator("ul li").first()).toContainText("Fruit");
  await expect(body.locator("table thead th").first()).toHaveText("地区");

  await typeAtEnd(page, "h2 >> text=Details", " 已改");
  const saved = await saveDocx(page);
  expect(saved.name).toBe("report.docx");
  const { blocks } = await mammothBlocks(saved.bytes);
  expect(blocks.map((b) => ("text" in b ? b.text : ""))).toContain("Details 已改");
  expect(blocks).toContainEqual({ tag: "p", text: "First line\nsecond line" });

  await openWordFile(page, "report.docx", saved.bytes);
  await expect(body).toContainText("Details 已改");
  await expect(body.locator("table")).toContainText(/120\s*含税/);
});

test("the saved name: .doc/.docx in any case becomes .docx, other names get .docx added", async ({
  page,
}) => {
  for (const [opened, saved] of [
    ["报告.DOC", "报告.docx"],
    ["a.doc.docx", "a.doc.docx"],
    ["a.docm.doc", "a.docm.docx"],
  ]) {
    await openWordFile(page, opened, fixture("report.docx"));
    expect((await saveDocx(page)).name).toBe(saved);
  }
});

test("a long .docx shows its beginning first, then all of it; the save holds every block", async ({
  page,
}) => {
  await page.goto("/");
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "打开文件" }).first().click();
  const file = { name: "long.docx", mimeType: "application/octet-stream", buffer: fixture("long.docx") };
  await (await chooser).setFiles(file);
  const body = editor(page);
  await expect(body.locator("h1")).toHaveText("长文档");
  await expect(page.getByRole("button", { name: SAVE_CAPTION })).toBeEnabled();
  await expect(body.locator(":scope > p")).toHaveCount(401);
  await expect(body.locator("table")).toHaveCount(8);
  await expect(body.locator(":scope > p").last()).toHaveText("文末。");

  await typeAtEnd(page, "p >> nth=0", "（开头）");
  await typeAtEnd(page, "p >> text=文末。", "（结尾）");
  const { blocks } = await mammothBlocks((await saveDocx(page)).bytes);
  expect(blocks).toHaveLength(1 + 401 + 8);
  expect(blocks[0]).toEqual({ tag: "h1", text: "长文档" });
  expect(blocks[1]).toEqual({ tag: "p", text: expect.stringMatching(/^第 1 段：.*（开头）$/) });
  expect(blocks[blocks.length - 1]).toEqual({ tag: "p", text: "文末。（结尾）" });
  expect(blocks.filter((b) => b.tag === "table")).toHaveLength(8);
});
