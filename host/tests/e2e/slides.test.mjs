// Presentations inside the real host: a .pptx opened through the page's file input, a
// text replaced and saved into the download folder, the saved deck opened again; a .ppt
// shows its slide texts. Drawings are read back from the SVG element the stage shows.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";

import { startDrivenHost } from "./environment.mjs";
import { handFile, loadPage } from "./page.mjs";

const DRIVEN = process.env.ORVANE_AUTOMATION_HOST;
const FIXTURES = process.env.ORVANE_FIXTURES_DIR;

// Once the deck of tab number `tabs` is shown: the counter, the side panel's texts and
// the drawing's markup.
const SHOWN = `
  const [tabs, done] = arguments;
  if (document.querySelectorAll(".ov-tab").length !== tabs) return done(null);
  const counter = document.querySelector(".ov-slide-counter");
  const drawing = document.querySelector(".ov-slide-stage svg.ov-slide-drawing");
  if (!counter || !drawing || document.body.innerText.includes("正在解析演示文稿…")) return done(null);
  done({
    counter: counter.textContent,
    texts: Array.from(document.querySelectorAll(".ov-slide-texts textarea"), (t) => t.value),
    svg: drawing.outerHTML,
  });`;

describe("presentations in the native host", () => {
  let host;
  let user;
  let session;

  before(async () => {
    host = await startDrivenHost(DRIVEN);
    ({ user, session } = host);
  });

  after(() => host?.stop());

  let tabs = 0;
  async function shown(name, bytes) {
    await handFile(session, name, bytes);
    tabs += 1;
    const end = Date.now() + 30000;
    while (Date.now() < end) {
      const state = await session.executeAsync(SHOWN, tabs);
      if (state) return state;
      await sleep(150);
    }
    throw new Error(`timed out waiting for ${name}`);
  }

  test("a .pptx text replaced and saved reopens with the new text", async () => {
    await loadPage(session);
    const first = await shown("review.pptx", readFileSync(join(FIXTURES, "slides", "lo-16x9.pptx")));
    assert.equal(first.counter, "1 / 3");
    assert.equal(first.texts[0], "Quarterly review");
    assert.ok(first.svg.includes("Quarterly review"));

    await session.execute(`
      const field = document.querySelector(".ov-slide-texts textarea");
      field.value = "季度回顾";
      field.dispatchEvent(new Event("input", { bubbles: true }));`);
    await session.click(await session.find(".ov-presentation .btn.primary"));
    const saved = join(user.dirs.downloads, "review.pptx");
    const end = Date.now() + 15000;
    while (!existsSync(saved) || readFileSync(saved).length === 0) {
      assert.ok(Date.now() < end, `no download in ${readdirSync(user.dirs.home).join(", ")}`);
      await sleep(100);
    }
    await sleep(300);  // the download is complete once its size stops changing
    const bytes = readFileSync(saved);
    const slide1 = execFileSync("unzip", ["-p", saved, "ppt/slides/slide1.xml"]).toString("utf8");
    assert.ok(slide1.includes("季度回顾"));

    const again = await shown("review.pptx", bytes);
    assert.equal(again.texts[0], "季度回顾");
    assert.ok(again.svg.includes("季度回顾"));
  });

  test("a .ppt shows its slides drawn", async () => {
    const deck = await shown("old.ppt", readFileSync(join(FIXTURES, "ppt", "three-slides.ppt")));
    assert.equal(deck.counter, "1 / 3");
    assert.deepEqual(deck.texts, []);
    // Its text boxes as filled boxes, their texts broken to the narrow boxes.
    assert.ok(deck.svg.includes('fill="#729FCF"') && deck.svg.includes("中文"), deck.svg);
  });
});
