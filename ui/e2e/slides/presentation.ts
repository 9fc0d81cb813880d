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
  const drawing = page.locator(".ov-slide-stage svg.ov-slide-drawing");
  await expect(drawing).toBeVisible();
  return drawing.evaluate((el) => el.outerHTML);
}

/**
 * The colours of the slide drawn on the stage as Chromium paints it, at points given in
 * the drawing's own units (its view box), once every picture in it has loaded. Each point
 * is scrolled into the window and shot alone: a tall slide is drawn far taller than it.
 */
export async function drawnColours(page: Page, points: [number, number][]): Promise<number[][]> {
  const drawing = page.locator(".ov-slide-stage svg.ov-slide-drawing");
  await expect(drawing).toBeVisible();
  await drawing.evaluate((el) =>
    Promise.all(
      [...el.querySelectorAll("image")].map(async (image) => {
        const picture = new Image();
        picture.src = image.getAttribute("href") ?? "";
        await picture.decode();
      }),
    ),
  );
  const colours: number[][] = [];
  for (const point of points) {
    const { x, y } = await drawing.evaluate((el, [px, py]) => {
      const svg = el as SVGSVGElement;
      const at = () => new DOMPoint(px, py).matrixTransform(svg.getScreenCTM()!);
      svg.closest(".ov-slide-stage")!.parentElement!.scrollBy(0, at().y - innerHeight / 2);
      return at();
    }, point);
    const shot = (await page.screenshot({ clip: { x: Math.round(x), y: Math.round(y), width: 1, height: 1 } }))
      .toString("base64");
    colours.push(
      await page.evaluate(async (shot) => {
        const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${shot}`)).blob());
        const context = new OffscreenCanvas(1, 1).getContext("2d")!;
        context.drawImage(bitmap, 0, 0);
        return Array.from(context.getImageData(0, 0, 1, 1).data.slice(0, 3));
      }, shot),
    );
  }
  return colours;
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
