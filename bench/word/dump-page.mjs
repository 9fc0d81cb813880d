// Writes the Word page's XHTML as the save hands it to the engine, after a one-word edit, and
// times XMLSerializer in Chromium: input for orvane-word-save-bench, which times the engine's
// part natively. Usage: node bench/word/dump-page.mjs BUILD_DIR FILE.docx OUT.xhtml
import { writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { resolve } from "node:path";

import { openAppPage, startPageServer } from "../page-bench.mjs";

const require = createRequire(new URL("../../ui/package.json", import.meta.url));
const { chromium } = require("playwright-core");
const [buildArg, file, out] = process.argv.slice(2);
const server = await startPageServer(resolve(buildArg));
const { browser, page } = await openAppPage(chromium, server.origin);
try {
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "打开文件" }).first().click();
  await (await chooser).setFiles(file);
  await page.getByRole("button", { name: "保存 / 另存为 docx" }).waitFor();
  await page.waitForFunction(
    () => !document.querySelector(".btn.primary")?.hasAttribute("disabled"),
    null,
    { timeout: 120_000 },
  );
  await page.locator(".ov-docx-editor p").first().click();
  await page.keyboard.press("End");
  await page.keyboard.type(" edited");
  const { xhtml, ms } = await page.evaluate(() => {
    const editor = document.querySelector(".ov-docx-editor");
    const started = performance.now();
    const xhtml = new XMLSerializer().serializeToString(editor);
    return { xhtml, ms: performance.now() - started };
  });
  writeFileSync(out, xhtml);
  console.log(JSON.stringify({ serializeMs: Math.round(ms), bytes: Buffer.byteLength(xhtml) }));
} finally {
  await browser.close();
  server.stop();
}
