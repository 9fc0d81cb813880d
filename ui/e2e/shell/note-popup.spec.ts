import { expect, test } from "@playwright/test";
import { PDFDocument } from "pdf-lib";
import { openFiles } from "./workspace";

// The note popup as the PDF view's comment tool shows it.

async function blankPdf(): Promise<Buffer> {
  const doc = await PDFDocument.create();
  doc.addPage([595, 842]);
  return Buffer.from(await doc.save());
}

test("the note popup opens at the press, inside the window, and moves without refocusing", async ({
  page,
}) => {
  await page.setViewportSize({ width: 800, height: 600 });
  await page.goto("/");
  const buffer = await blankPdf();
  await openFiles(page, { name: "blank.pdf", mimeType: "application/pdf", buffer });
  const layer = page.locator(".ov-pdf-stack > div").first();
  await expect(layer).toBeVisible({ timeout: 60_000 });
  const commentTool = page.getByRole("button", { name: "评论批注" });
  const popup = page.locator(".ov-note-popup");
  const field = popup.getByPlaceholder("批注内容（Enter 确定）");

  // Near the window's right edge (the page ends at the scroll bar): the popup's left edge is
  // 340 px from the window's right edge.
  const pageBox = (await layer.boundingBox())!;
  const nearRight = Math.floor(pageBox.x + pageBox.width) - 4;
  expect(nearRight).toBeGreaterThan(770);
  await commentTool.click();
  await page.mouse.click(nearRight, 200);
  await expect(popup).toBeVisible();
  await expect(popup).toHaveCSS("position", "fixed");
  await expect(popup).toHaveCSS("z-index", "1000");
  await expect.poll(() => popup.boundingBox()).toMatchObject({ x: 460, y: 200 });
  await expect(field).toBeFocused();
  await field.pressSequentially("草稿");

  // A second press elsewhere moves it exactly there; the text stays, the focus does not
  // return.
  const left = Math.ceil(pageBox.x) + 20;
  await commentTool.click();
  await page.mouse.click(left, 400);
  await expect.poll(() => popup.boundingBox()).toMatchObject({ x: left, y: 400 });
  await expect(field).toHaveValue("草稿");
  await expect(field).not.toBeFocused();

  // Close to the bottom it is lifted to stay 60 px above the window's lower edge.
  await commentTool.click();
  await page.mouse.click(left, 590);
  await expect.poll(() => popup.boundingBox()).toMatchObject({ x: left, y: 540 });

  await popup.getByRole("button", { name: "取消" }).click();
  await expect(popup).toHaveCount(0);
});
