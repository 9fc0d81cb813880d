// The Word view inside the real host: a .docx and a .doc open through the page's file
// input, an edit typed through WebDriver, the save lands in the download folder as .docx,
// mammoth reads it, and the saved file opens again with the edit.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";

import { startDrivenHost } from "./environment.mjs";
import { handFile, loadPage } from "./page.mjs";

const DRIVEN = process.env.ORVANE_AUTOMATION_HOST;
const FIXTURES = join(process.env.ORVANE_FIXTURES_DIR, "word-view");
const mammoth = createRequire(new URL("../../../ui/package.json", import.meta.url))("mammoth");

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Each ZIP entry's stored (compressed) bytes by name, read from the central directory.
function storedEntries(bytes) {
  const entries = new Map();
  const end = bytes.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
  let at = bytes.readUInt32LE(end + 16);
  for (let n = bytes.readUInt16LE(end + 10); n > 0; n--) {
    const size = bytes.readUInt32LE(at + 20);
    const nameLength = bytes.readUInt16LE(at + 28);
    const skip = nameLength + bytes.readUInt16LE(at + 30) + bytes.readUInt16LE(at + 32);
    const local = bytes.readUInt32LE(at + 42);
    const name = bytes.toString("utf8", at + 46, at + 46 + nameLength);
    const data = local + 30 + bytes.readUInt16LE(local + 26) + bytes.readUInt16LE(local + 28);
    entries.set(name, bytes.subarray(data, data + size));
    at += 46 + skip;
  }
  return entries;
}

// What mammoth finds of the document's formatting.
async function formatting(bytes) {
  const { value } = await mammoth.convertToHtml({ buffer: bytes });
  const count = (re) => (value.match(re) ?? []).length;
  return { bold: count(/<strong>/g), items: count(/<li>/g), links: count(/<a href="http/g) };
}

describe("Word view in the native host", () => {
  let host;
  let user;
  let session;

  before(async () => {
    host = await startDrivenHost(DRIVEN);
    ({ user, session } = host);
    await loadPage(session);
  });

  after(() => host?.stop());

  const downloads = () => (existsSync(user.dirs.downloads) ? readdirSync(user.dirs.downloads) : []);

  async function open(name, bytes, wanted) {
    const tabs = await session.execute("return document.querySelectorAll('.ov-tab').length");
    await handFile(session, name, bytes);
    await session.waitFor(
      `return document.querySelectorAll('.ov-tab').length > ${tabs} &&
        !document.body.innerText.includes("正在解析文档…") &&
        document.querySelector(".ov-docx-editor")?.textContent.includes(${JSON.stringify(wanted)})`,
      `${name} on the page`,
      30000,
    );
  }

  // Types at the end of the page as a user would, then saves; answers the new download.
  async function editAndSave(text) {
    const before = new Set(downloads());
    const editor = await session.find(".ov-docx-editor");
    await session.call("POST", `/element/${editor}/value`, { text });
    await session.click(await session.find(".ov-main button.btn.primary"));
    const end = Date.now() + 15000;
    for (;;) {
      const added = downloads().filter((n) => !before.has(n) && n.endsWith(".docx"));
      if (added.length) {
        const path = join(user.dirs.downloads, added[0]);
        try {
          const bytes = readFileSync(path);
          const { value } = await mammoth.extractRawText({ buffer: bytes });
          return { name: added[0], bytes, text: value };
        } catch {
          // Still being written.
        }
      }
      assert.ok(Date.now() < end, "the saved .docx arrived");
      await sleep(150);
    }
  }

  test("a .docx is edited, saved as .docx and opens again with the edit", async () => {
    await open("report.docx", readFileSync(join(FIXTURES, "report.docx")), "季度报告");
    // The converter ran in its worker, served from the app:// scheme like the page.
    assert.equal(
      await session.execute("return document.documentElement.dataset.wordConverter"),
      "worker",
    );
    const saved = await editAndSave("宿主编辑");
    assert.equal(saved.name, "report.docx");
    assert.match(saved.text, /季度报告/);
    assert.match(saved.text, /宿主编辑/);
    assert.doesNotMatch(saved.text, /该图片格式暂不支持预览/);
    // The save kept the document: every part but the body keeps its stored bytes, and the
    // body its formatting.
    const original = readFileSync(join(FIXTURES, "report.docx"));
    const before = storedEntries(original);
    const after = storedEntries(saved.bytes);
    for (const [name, data] of before) {
      if (name !== "word/document.xml") assert.deepEqual(after.get(name), data, name);
    }
    assert.deepEqual(await formatting(saved.bytes), await formatting(original));

    await open("report.docx", saved.bytes, "宿主编辑");
  });

  test("a .doc opens through the legacy reader and is saved as .docx", async () => {
    await open("report.doc", readFileSync(join(FIXTURES, "report.doc")), "季度报告");
    // Its WMF picture is what the page cannot show, and the note names it.
    const note = await session.execute("return document.querySelector('.ov-docx-note')?.textContent");
    assert.match(note, /^部分内容未能在页面显示：/);
    const saved = await editAndSave("旧版编辑");
    assert.match(saved.name, /^report( \(\d+\))?\.docx$/);
    assert.match(saved.text, /华东/);
    assert.match(saved.text, /旧版编辑/);
  });
});
