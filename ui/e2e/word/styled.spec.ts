import { readFileSync } from "node:fs";
import { expect, test } from "@playwright/test";
import { editor, note, openWordFile } from "./wordView";

// Written by LibreOffice from fixtures/word/docx/sources/styled.fodt.
const STYLED = readFileSync(new URL("../../../fixtures/word/docx/styled.docx", import.meta.url));

test("a styled .docx shows as the document is: formatting, list labels, page width, headers and footers", async ({
  page,
}) => {
  await page.setViewportSize({ width: 1200, height: 900 });
  // The conversion runs in the converter's worker, off the page's thread, on the engine the
  // page compiled: the engine's file is fetched once, by the page.
  const workers: string[] = [];
  const engineFetches: string[] = [];
  page.on("worker", (worker) => workers.push(worker.url()));
  page.on("request", (request) => {
    if (request.url().endsWith(".wasm") && /orvane-engine/.test(request.url())) engineFetches.push(request.url());
  });
  await openWordFile(page, "styled.docx", STYLED);
  expect(workers.filter((url) => /wordConvert\.worker/.test(url))).toHaveLength(1);
  await expect(page.locator("html")).toHaveAttribute("data-word-converter", "worker");
  expect(engineFetches).toHaveLength(1);
  const body = editor(page);
  await expect(note(page)).toHaveCount(0);

  // A heading style of the document's own name, in its font, size and colour.
  const heading = body.locator("h1");
  await expect(heading).toHaveText("Objective");
  await expect(heading).toHaveCSS("color", "rgb(47, 84, 150)");
  await expect(heading).toHaveCSS("font-size", "21.3333px");
  await expect(body.locator("strong", { hasText: "red bold" })).toHaveCSS("color", "rgb(192, 0, 0)");
  await expect(body.locator("p", { hasText: "A centred" })).toHaveCSS("text-align", "center");
  // The page's own base: the document's font at its size.
  await expect(body).toHaveCSS("font-size", "14.6667px");

  // Labels as the document numbers them, drawn outside the editable text.
  const labels = await body
    .locator("li")
    .evaluateAll((items) => items.map((li) => getComputedStyle(li, "::before").content));
  expect(labels).toEqual(['"1."', '"a)"', '"b)"', '"(i)"', '"2."', '"3."', '"1."', '"10."', '"11."']);
  await expect(body.locator("li", { hasText: "Jump to new list" })).toHaveText("Jump to new list at 10");

  // Letter paper: 8.5 in wide with 1 in and 1.25 in side margins.
  await expect(body).toHaveCSS("max-width", "816px");
  await expect(body).toHaveCSS("padding-left", "96px");
  await expect(body).toHaveCSS("padding-right", "120px");

  // Headers above and the footer below the page, read-only and captioned.
  const header = page.locator(".ov-docx-header");
  await expect(header).toContainText("首页页眉（只读）Cover page head");
  await expect(header).toContainText("页眉（只读）Quarterly report — running head");
  await expect(page.locator(".ov-docx-footer")).toContainText("页脚（只读）Confidential footer");
  expect(await header.evaluate((el) => (el as HTMLElement).isContentEditable)).toBe(false);
  const [headerBox, pageBox, footerBox] = await Promise.all([
    header.boundingBox(),
    body.boundingBox(),
    page.locator(".ov-docx-footer").boundingBox(),
  ]);
  expect(headerBox!.y + headerBox!.height).toBeLessThanOrEqual(pageBox!.y);
  expect(footerBox!.y).toBeGreaterThanOrEqual(pageBox!.y + pageBox!.height);
});
