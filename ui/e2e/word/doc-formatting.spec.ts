import { readFileSync } from "node:fs";
import { expect, test } from "@playwright/test";
import { editor, note, openWordFile } from "./wordView";

const formatted = readFileSync(new URL("../../../fixtures/word/doc/formatted.doc", import.meta.url));

test(".doc with its formatting: runs, headings, list labels, links, notes, pictures, merged cells, header and footer", async ({
  page,
}) => {
  await openWordFile(page, "formatted.doc", formatted);
  await expect(note(page)).toHaveCount(0);
  const body = editor(page);
  await expect(body.locator("h1")).toHaveText("Main heading");
  await expect(body.locator("h2")).toHaveText("Second heading");
  const runs = body.locator("p", { hasText: "Plain" });
  await expect(runs.locator("strong")).toHaveText("bold");
  await expect(runs.locator("em")).toHaveText("italic");
  await expect(runs.locator("u")).toHaveText("underlined");
  await expect(runs.locator("s")).toHaveText("struck");
  await expect(runs).not.toContainText("hidden words");
  const big = runs.locator("span", { hasText: "big red mono" });
  await expect(big).toHaveCSS("color", "rgb(192, 0, 0)");
  await expect(big).toHaveCSS("font-size", "24px");
  await expect(body.locator("p", { hasText: "Centred line" })).toHaveCSS("text-align", "center");

  // The labels the document computes, nesting included.
  const labels = await body
    .locator("li[data-ov-label]")
    .evaluateAll((items) => items.map((li) => li.getAttribute("data-ov-label")));
  expect(labels).toEqual(["", "1.", "1.a.", "1.b.", "i)", "2.", "5.", "3.", "•", "•", "一、", "二、", "01."]);
  await expect(body.locator("li", { hasText: "Deep i" }).locator("xpath=ancestor::ol")).toHaveCount(3);

  await expect(body.locator("a", { hasText: "the site" })).toHaveAttribute("href", "https://example.com/page");
  await expect(body.locator("a", { hasText: "a bad link" })).toHaveCount(0);
  await expect(body.locator("#footnote-ref-1")).toHaveText("[1]");
  await expect(body.locator("li#footnote-1")).toContainText("Footnote text");
  expect(await body.locator("img").evaluate((img: HTMLImageElement) => img.naturalWidth)).toBe(8);
  await expect(body.locator("td[colspan='2']")).toHaveText("Wide");
  await expect(body.locator("td[rowspan='2']")).toHaveText("Tall");
  await expect(body.locator("td table td").first()).toHaveText("in1");

  await expect(page.locator(".ov-docx-header")).toContainText("Report header");
  await expect(page.locator(".ov-docx-footer")).toContainText("Report footer");
  await expect(body).not.toContainText("Report header");
});

test(".doc with tracked changes: deletions hidden, insertions shown", async ({ page }) => {
  const tracked = readFileSync(new URL("../../../fixtures/word/doc/tracked.doc", import.meta.url));
  await openWordFile(page, "tracked.doc", tracked);
  await expect(editor(page)).toHaveText("Kept before. Kept after. Inserted words.");
});
