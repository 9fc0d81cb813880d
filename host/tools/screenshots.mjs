// Takes the README screenshots of the welcome view in the light and the dark theme, of the
// Word view with a fixture document and of a formatted workbook, from the real host (its automation-enabled build) under Xvfb. On demand:
//
//   xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" node host/tools/screenshots.mjs BUILD_DIR OUT_DIR
import { execFileSync } from "node:child_process";
import { readFileSync, rmSync } from "node:fs";
import { join, resolve } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";

import { Driver } from "../tests/e2e/webdriver.mjs";
import { makeTestUser } from "../tests/e2e/environment.mjs";

const [buildDir, outDir] = process.argv.slice(2).map((p) => resolve(p));
const { dirs, env } = makeTestUser();
const driver = await Driver.start(env);
try {
  const session = await driver.newSession(join(buildDir, "host/tests/orvane-office-automation"));
  await session.navigate("app://main/");
  await session.waitFor("return document.documentElement.getAttribute('data-engine')", "the page");

  const shoot = async (name) => {
    await sleep(800); // let fonts and the theme transition settle
    const file = join(outDir, name);
    execFileSync("convert", ["png:-", "-strip", "-resize", "75%", file], {
      input: await session.screenshot(),
    });
    console.log(`wrote ${file}`);
  };
  await shoot("welcome-light.png");
  await session.click(await session.find('[title="切换深色"]'));
  await session.waitFor(
    "return document.documentElement.dataset.theme === 'dark'",
    "the dark theme",
  );
  await shoot("welcome-dark.png");

  await session.click(await session.find('[title="切换浅色"]'));
  const report = new URL("../../fixtures/word-view/report.docx", import.meta.url);
  await session.execute(
    `const files = new DataTransfer();
    files.items.add(new File([Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0))], "report.docx"));
    const input = document.querySelector("input[type=file]");
    input.files = files.files;
    input.dispatchEvent(new Event("change", { bubbles: true }));`,
    readFileSync(report).toString("base64"),
  );
  await session.waitFor(
    "return document.querySelector('.ov-docx-editor h1') && !document.body.innerText.includes('正在解析文档…')",
    "the Word page",
  );
  await shoot("word-view.png");

  const workbook = new URL("../../fixtures/sheet-view/formatted.xlsx", import.meta.url);
  await session.execute(
    `const files = new DataTransfer();
    files.items.add(new File([Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0))], "预算.xlsx"));
    const input = document.querySelector("input[type=file]");
    input.files = files.files;
    input.dispatchEvent(new Event("change", { bubbles: true }));`,
    readFileSync(workbook).toString("base64"),
  );
  await session.waitFor(
    "return document.querySelector('.ov-sheet-cell[data-row=\"4\"][data-col=\"2\"]')",
    "the workbook grid",
  );
  // C6 selected: the formula line shows its formula.
  await session.execute(
    `document.querySelector('.ov-sheet-cell[data-row="4"][data-col="2"]')
      .dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));`,
  );
  await shoot("sheet-view.png");
  await session.close();
} finally {
  await driver.stop();
  rmSync(dirs.root, { recursive: true, force: true });
}
