// Rasterises SVG drawings in Debian's Chromium, each at its own width and height (one CSS
// pixel per point), into PNG files beside the given output names.
// Usage: node rasterize_svgs.mjs UI_DIR OUT1.png=IN1.svg [OUT2.png=IN2.svg …]
import { createRequire } from "node:module";
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";

const [uiDir, ...pairs] = process.argv.slice(2);
const require = createRequire(resolve(uiDir, "package.json"));
const { chromium } = require("playwright-core");

const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--no-sandbox"] });
try {
  const page = await browser.newPage();
  for (const pair of pairs) {
    const [out, svg] = pair.split("=");
    const head = readFileSync(svg, "utf8").slice(0, 400);
    const width = Math.round(Number(/width="([\d.]+)"/.exec(head)?.[1] ?? 960));
    const height = Math.round(Number(/height="([\d.]+)"/.exec(head)?.[1] ?? 540));
    await page.setViewportSize({ width, height });
    await page.goto(pathToFileURL(resolve(svg)).href);
    await page.screenshot({ path: out });
  }
} finally {
  await browser.close();
}
