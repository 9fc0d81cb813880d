// The PDF renderer inside the real host: its worker reads character maps, fonts, image
// decoders and the CMYK colour profile from the app:// scheme. The page, driven by
// WebKitWebDriver, opens each fixture through its file input and its first page's
// pixels are checked.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";

import { startDrivenHost } from "./environment.mjs";
import { handFile, loadPage } from "./page.mjs";

const DRIVEN = process.env.ORVANE_AUTOMATION_HOST;
const FIXTURES = join(process.env.ORVANE_FIXTURES_DIR, "pdf");

// Once the first page is drawn: how many of its pixels are far from white, and the
// RGB pixels at the given fractions of its width, halfway down.
const firstPageScript = (fractions) => `
  if (document.body.innerText.includes("正在解析 PDF…")) return null;
  const canvas = document.querySelector(".ov-pdf-stack canvas");
  if (!canvas) return null;
  const { data } = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
  let inked = 0;
  for (let i = 0; i < data.length; i += 4) if (data[i] + data[i + 1] + data[i + 2] < 600) inked++;
  const y = Math.floor(canvas.height / 2);
  const at = ${JSON.stringify(fractions)}.map((fx) => {
    const i = (y * canvas.width + Math.floor(fx * canvas.width)) * 4;
    return [data[i], data[i + 1], data[i + 2]];
  });
  return { inked, total: canvas.width * canvas.height, at };`;

const near = (actual, expected, tolerance) =>
  expected.every((v, i) => Math.abs(actual[i] - v) <= tolerance);

describe("PDF renderer in the native host", () => {
  let host;
  let session;

  before(async () => {
    host = await startDrivenHost(DRIVEN);
    ({ session } = host);
  });

  after(() => host?.stop());

  async function firstPage(name, fractions = []) {
    await loadPage(session);
    await handFile(session, name, readFileSync(join(FIXTURES, name)), "application/pdf");
    return session.waitFor(firstPageScript(fractions), `the first page of ${name}`, 30000);
  }

  test("a CMYK fill comes out through the colour profile, not the fallback formula", async () => {
    // Pure yellow: the profile gives about (255, 241, 0), the formula (255, 235, 61).
    const { at } = await firstPage("cmyk-fill.pdf", [0.5]);
    assert.ok(near(at[0], [255, 241, 0], 4), `colour ${at[0]}`);
  });

  test("text without an embedded font and JPEG 2000 and JBIG2 images are drawn", async () => {
    const cjk = await firstPage("cjk-no-embedded-font.pdf");
    assert.ok(cjk.inked > 2000, `${cjk.inked} inked pixels`);

    const jpx = await firstPage("jpx-scan.pdf");
    assert.ok(jpx.inked > jpx.total / 2, `${jpx.inked} of ${jpx.total} inked`);

    // Left half black, then white, a black bar, white again.
    const jbig2 = await firstPage("jbig2-scan.pdf", [0.25, 0.56, 0.75, 0.95]);
    const levels = jbig2.at.map(([r, g, b]) => Math.round((r + g + b) / 3));
    assert.deepEqual(levels.map((v) => (v < 40 ? 0 : v > 215 ? 255 : v)), [0, 255, 0, 255]);
  });
});
