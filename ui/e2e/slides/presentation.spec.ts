import { expect, test } from "@playwright/test";
import JSZip from "jszip";
import {
  counter,
  downloadBytes,
  drawnColours,
  drawnSvg,
  fixture,
  openDeck,
  panelHeading,
  saveButton,
  textByLibreOffice,
  textFields,
} from "./presentation";

test("a .pptx: navigate, replace a text, save, and the saved deck reopens with it", async ({
  page,
}) => {
  await openDeck(page, "review.pptx", fixture("slides/lo-16x9.pptx"));
  await expect(counter(page)).toHaveText("1 / 3");
  await expect(panelHeading(page)).toHaveText("文本替换（第 1 页 · 共 8 段）");
  await expect(textFields(page).first()).toHaveValue("Quarterly review");
  expect(await drawnSvg(page)).toContain("Quarterly review");
  const stageWidth = await page.locator(".ov-slide-stage").evaluate((el) => el.clientWidth);
  expect(stageWidth).toBeLessThanOrEqual(960);

  await page.getByTitle("下一页").click();
  await expect(counter(page)).toHaveText("2 / 3");
  await expect(textFields(page).first()).toHaveValue("Name");
  await page.getByTitle("上一页").click();
  await expect(counter(page)).toHaveText("1 / 3");

  await textFields(page).first().fill("季度回顾 <R&D>");
  const download = page.waitForEvent("download");
  await saveButton(page).click();
  const saved = await download;
  expect(saved.suggestedFilename()).toBe("review.pptx");
  const bytes = await downloadBytes(saved);
  const slide1 = await (await JSZip.loadAsync(bytes)).file("ppt/slides/slide1.xml")!.async("string");
  expect(slide1).toContain("季度回顾 &lt;R&amp;D&gt;");

  // The drawing keeps the text as loaded; the saved package, opened again, shows the new one.
  expect(await drawnSvg(page)).toContain("Quarterly review");
  await openDeck(page, "review.pptx", bytes);
  await expect(textFields(page).first()).toHaveValue("季度回顾 <R&D>");
  expect(await drawnSvg(page)).toContain("季度回顾 &lt;R&amp;D&gt;");

  // An independent reader sees the replaced text.
  expect(textByLibreOffice(bytes, "review.pptx")).toContain("季度回顾 <R&D>");
});

test("a .ppt shows its slides drawn and cannot be saved", async ({ page }) => {
  await openDeck(page, "old.ppt", fixture("ppt/three-slides.ppt"));
  await expect(counter(page)).toHaveText("1 / 3");
  await expect(page.getByText(/\.ppt 旧版格式：只读预览/)).toBeVisible();
  await expect(saveButton(page)).toBeDisabled();
  await expect(saveButton(page)).toHaveAttribute("title", ".ppt 旧格式仅支持预览，不支持写回保存");
  await expect(panelHeading(page)).toHaveText("文本替换（第 1 页 · 共 0 段）");
  // Text boxes as boxes of their own (text broken to the narrow page's boxes).
  const first = await drawnSvg(page);
  expect(first).toContain("中文");
  expect(first).toContain('fill="#729FCF"');
  await page.getByTitle("下一页").click();
  expect(await drawnSvg(page)).toContain("第二");

  // Shapes with their fills and a picture.
  await openDeck(page, "shapes.ppt", fixture("ppt/drawing.ppt"));
  await expect(counter(page)).toHaveText("1 / 1");
  const drawing = await drawnSvg(page);
  expect(drawing).toContain('fill="#4472C4"');
  expect(drawing).toContain('fill="#E03C31"');
  // The picture is the deck's own blob, not inlined.
  expect(drawing).toMatch(/<image [^>]*href="blob:/);
  expect(drawing).not.toContain("data:");
  // What the page shows: the blue box and the picture's green half, sampled from the
  // drawing as Chromium paints it.
  const [box, picture] = await drawnColours(page, [
    [20, 90],
    [40, 330],
  ]);
  expect(box).toEqual([0x44, 0x72, 0xc4]);
  expect(picture).toEqual([40, 160, 60]);
});

test("a renamed .docx shows the failure slide and no save", async ({ page }) => {
  await openDeck(page, "renamed.pptx", fixture("containers/hello.docx"));
  await expect(counter(page)).toHaveText("1 / 1");
  await expect(textFields(page)).toHaveCount(1);
  await expect(textFields(page).first()).toHaveValue(/^解析失败：/);
  await expect(saveButton(page)).toBeDisabled();
  await expect(page.locator(".ov-slide-stage svg")).toHaveCount(0);
});

test("a note pinned with a press on the slide stays on that slide while the view lives", async ({ page }) => {
  await openDeck(page, "review.pptx", fixture("slides/lo-16x9.pptx"));
  const stage = page.locator(".ov-slide-stage");
  const box = (await stage.boundingBox())!;
  await page.mouse.click(box.x + box.width / 4, box.y + box.height / 2);
  const field = page.getByPlaceholder("批注内容（会话内显示）");
  await field.fill("这里要改");
  await field.press("Enter");
  const pill = page.locator(".ov-slide-note");
  await expect(pill).toHaveText("这里要改");
  const pillBox = (await pill.boundingBox())!;
  expect(Math.abs(pillBox.x + pillBox.width / 2 - (box.x + box.width / 4))).toBeLessThan(2);
  await page.getByTitle("下一页").click();
  await expect(pill).toHaveCount(0);
  await page.getByTitle("上一页").click();
  await expect(pill).toHaveCount(1);

  // Another tab and back: the deck is read again, without the note or the edit.
  await textFields(page).first().fill("unsaved edit");
  await openDeck(page, "old.ppt", fixture("ppt/one-box.ppt"));
  await page.locator(".ov-tab", { hasText: "review.pptx" }).click();
  await expect(textFields(page).first()).toHaveValue("Quarterly review");
  await expect(pill).toHaveCount(0);
});

test("the bytes decide the reader, whatever the extension says", async ({ page }) => {
  await openDeck(page, "misnamed.ppt", fixture("slides/lo-16x9.pptx"));
  await expect(textFields(page).first()).toHaveValue("Quarterly review");
  const download = page.waitForEvent("download");
  await saveButton(page).click();
  expect((await download).suggestedFilename()).toBe("misnamed.ppt");

  await openDeck(page, "misnamed.pptx", fixture("ppt/one-box.ppt"));
  await expect(saveButton(page)).toBeDisabled();
  expect(await drawnSvg(page)).toContain("Only");
});
