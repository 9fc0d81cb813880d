import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect, type Download, type Page } from "@playwright/test";

const FIXTURES = new URL("../../../fixtures/", import.meta.url);

/** A file under fixtures/. */
export function fixture(path: string): Buffer {
  return readFileSync(new URL(path, FIXTURES));
}

export const saveButton = (page: Page) => page.getByRole("button", { name: /保存文本修改|保存中…/ });
export const counter = (page: Page) => page.locator(".ov-slide-counter");
export const textFields = (page: Page) => page.locator(".ov-slide-texts textarea");
export const panelHeading = (page: Page) => page.locator(".ov-slide-texts > div").first();

/** Opens a file through "打开文件" and waits for the presentation's load to end. */
export async function openDeck(page: Page, name: string, content: Buffer) {
  if (page.url() === "about:blank") await page.goto("/");
  const tabs = await page.locator(".ov-tab").count();
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "打开文件" }).first().click();
  await (await chooser).setFiles({ name, mimeType: "application/octet-stream", buffer: content });
  await expect(page.locator(".ov-tab")).toHaveCount(tabs + 1);
  await expect(saveButton(page)).toBeVisible();
  await expect(page.getByText("正在解析演示文稿…")).toHaveCount(0);
}

/** The SVG markup of the slide drawn on the stage. */
export async function drawnSvg(page: Page): Promise<string> {
  const img = page.locator(".ov-slide-stage img.ov-slide-drawing");
  await expect(img).toBeVisible();
  return img.evaluate(async (el) => (await fetch((el as HTMLImageElement).src)).text());
}

export async function downloadBytes(download: Download): Promise<Buffer> {
  return readFileSync(await download.path());
}

/** The text LibreOffice reads from a deck (converted to PDF, read by pdftotext). */
export function textByLibreOffice(bytes: Buffer, name: string): string {
  const work = mkdtempSync(join(tmpdir(), "ov-slides-"));
  try {
    writeFileSync(join(work, name), bytes);
    execFileSync(
      "soffice",
      [
        `-env:UserInstallation=file://${work}/profile`,
        "--headless",
        "--norestore",
        "--convert-to",
        "pdf",
        "--outdir",
        work,
        join(work, name),
      ],
      { stdio: "ignore", timeout: 120_000 },
    );
    const pdf = join(work, name.replace(/\.[^.]+$/, ".pdf"));
    return execFileSync("pdftotext", ["-enc", "UTF-8", pdf, "-"]).toString("utf8");
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}
