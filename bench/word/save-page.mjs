// Saving a large .docx from the real page after a one-word edit, in Debian's Chromium: the
// page served from the asset table by orvane-asset-server, the file opened through
// "打开文件", one word typed into the first paragraph, then "保存 / 另存为 docx". Measures the
// time from the click to the download's hand-over (the page's XHTML, the engine's patch of
// the package, the download), and the saved file's size against the original's. The peer
// is what a user would otherwise do: LibreOffice headless converting the same file to .docx
// (a fresh process per run, as a user's "open, save as" would start it). Times are medians.
// Usage: node bench/word/save-page.mjs BUILD_DIR [RUNS] [SECTIONS]   (needs
// orvane-asset-server built in BUILD_DIR, soffice, and ui/node_modules)
//   LARGE_DOCX=FILE   use an already written document
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

import { median, openAppPage, startPageServer } from "../page-bench.mjs";

const require = createRequire(new URL("../../ui/package.json", import.meta.url));
const { chromium } = require("playwright-core");
const build = resolve(process.argv[2] ?? new URL("../../build", import.meta.url).pathname);
const runs = Number(process.argv[3] ?? 3);
const sections = process.argv[4] ?? "200";
const benchDir = new URL(".", import.meta.url).pathname;

const work = mkdtempSync(join(tmpdir(), "save-docx-"));
let file = process.env.LARGE_DOCX;
if (!file) {
  execFileSync("node", [join(benchDir, "generate-large.mjs"), work, sections]);
  execFileSync("soffice", [
    `-env:UserInstallation=file://${work}/profile`, "--headless", "--norestore",
    "--convert-to", "docx:MS Word 2007 XML", "--outdir", work, join(work, "bench.fodt"),
  ], { stdio: "ignore" });
  file = join(work, "bench.docx");
  if (!existsSync(file)) throw new Error("LibreOffice did not write bench.docx");
}
const originalSize = statSync(file).size;
console.error(`${file}: ${originalSize} bytes`);

const server = await startPageServer(build);

async function saveOnce() {
  const { browser, page } = await openAppPage(chromium, server.origin);
  try {
    const chooser = page.waitForEvent("filechooser");
    await page.getByRole("button", { name: "打开文件" }).first().click();
    await (await chooser).setFiles(file);
    const save = page.getByRole("button", { name: "保存 / 另存为 docx" });
    await save.waitFor();
    await page.waitForFunction(
      () => !document.querySelector(".btn.primary")?.hasAttribute("disabled"),
      null,
      { timeout: 120_000 },
    );
    await page.locator(".ov-docx-editor p").first().click();
    await page.keyboard.press("End");
    await page.keyboard.type(" edited");
    const download = page.waitForEvent("download");
    // The page's own share: from the button's click event to the saved bytes handed to the
    // download (its blob URL made), without the driver's round trips.
    await page.evaluate(() => {
      const marks = (window.__saveMarks = {});
      const button = [...document.querySelectorAll("button")].find((b) => b.textContent.includes("保存"));
      button.addEventListener("click", () => (marks.click = performance.now()), { capture: true });
      const make = URL.createObjectURL.bind(URL);
      URL.createObjectURL = (blob) => ((marks.url ??= performance.now()), make(blob));
    });
    const started = await page.evaluate(() => performance.now());
    await save.click();
    const saved = await download;
    const ms = (await page.evaluate(() => performance.now())) - started;
    const marks = await page.evaluate(() => window.__saveMarks);
    const pageMs = marks.url - marks.click;
    const path = join(work, `saved-${Date.now()}.docx`);
    await saved.saveAs(path);
    return { ms, pageMs, size: statSync(path).size };
  } finally {
    await browser.close();
  }
}

function libreOfficeOnce(run) {
  const out = join(work, `lo-${run}`);
  const started = performance.now();
  execFileSync("soffice", [
    `-env:UserInstallation=file://${work}/lo-profile`, "--headless", "--norestore",
    "--convert-to", "docx:MS Word 2007 XML", "--outdir", out, file,
  ], { stdio: "ignore" });
  const ms = performance.now() - started;
  return { ms, size: statSync(join(out, file.split("/").pop())).size };
}

const ours = [];
const peer = [];
libreOfficeOnce("warm");  // the profile is created once, outside the measured runs
for (let i = 0; i < runs; i++) {
  ours.push(await saveOnce());
  peer.push(libreOfficeOnce(i));
}
server.stop();
rmSync(work, { recursive: true, force: true });

const row = (list) => median(list.map((r) => r.ms));
const pct = (size) => `${((100 * (size - originalSize)) / originalSize).toFixed(2)} %`;
console.log(`| ${(originalSize / 1e6).toFixed(1)} MB .docx, one word edited (${runs} runs) | ours: save in the page | LibreOffice headless convert |`);
console.log("|---|---|---|");
console.log(`| time, median | ${Math.round(row(ours))} ms | ${Math.round(row(peer))} ms |`);
console.log(`| each run | ${ours.map((r) => Math.round(r.ms)).join(" / ")} ms | ${peer.map((r) => Math.round(r.ms)).join(" / ")} ms |`);
console.log(`| of which in the page (click to bytes handed over), median | ${Math.round(median(ours.map((r) => r.pageMs)))} ms | – |`);
console.log(`| saved size against the original | ${pct(median(ours.map((r) => r.size)))} | ${pct(median(peer.map((r) => r.size)))} |`);
console.log(`\nLibreOffice time ÷ ours: ${(row(peer) / row(ours)).toFixed(1)}×`);
