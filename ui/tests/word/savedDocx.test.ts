// The page walked and written through the WebAssembly engine, then read back by
// independent readers: mammoth sees the same blocks, LibreOffice loads it without complaint.
import { readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import { loadEngine } from "../../src/engine/bridge";
import { convertDocxToHtml, readLegacyWord, writeDocxPackage } from "../../src/engine/word";
import { collectDocxBody } from "../../src/word/collectDocxBody";
import { createPictureNotice, PICTURE_NOTICE_TEXT } from "../../src/word/pictureNotice";
import { libreOfficeText, mammothBlocks } from "./docxOracle";

beforeAll(async () => {
  // Node cannot fetch the .wasm by file path: hand the module its binary.
  const dir = process.env.ORVANE_WASM_DIR ?? resolve(__dirname, "../../../build/engine-wasm-out");
  await loadEngine({ wasmBinary: readFileSync(join(dir, "orvane-engine.wasm")) });
});

function pageOf(html: string): HTMLElement {
  const page = document.createElement("div");
  page.innerHTML = html;
  return page;
}

async function save(page: HTMLElement): Promise<Uint8Array> {
  return writeDocxPackage(collectDocxBody(page));
}

describe("saved .docx read by independent readers", () => {
  it("keeps headings, paragraphs, line breaks, lists and tables; leaves out interface text", async () => {
    const page = pageOf(
      "typed straight into the page" +
        "<h1>季度报告</h1><h2>Two</h2><h3>Three</h3><h5>Five</h5><h6>Six</h6>" +
        "<p>one<br>two &amp; <b>&lt;three&gt;</b></p>" +
        "<div>loose <p>block</p>after</div>" +
        "<ul><li>outer<ul><li>inner</li></ul></li></ul>" +
        "<table><thead><tr><th>地区</th><th>金额</th></tr></thead>" +
        "<tbody><tr><td><p>a</p><p>b</p></td><td>x<table><tr><td>n1</td><td>n2</td></tr></table></td></tr></tbody></table>" +
        "<p>bad\u0001char\ufffe and a lone \ud800 surrogate</p><p>pic<img></p>",
    );
    page.querySelector("img")!.replaceWith(createPictureNotice(document));

    const bytes = await save(page);
    const { blocks } = await mammothBlocks(bytes);
    expect(blocks).toEqual([
      { tag: "p", text: "typed straight into the page" },
      { tag: "h1", text: "季度报告" },
      { tag: "h2", text: "Two" },
      { tag: "h3", text: "Three" },
      { tag: "p", text: "Five" },
      { tag: "p", text: "Six" },
      { tag: "p", text: "one\ntwo & <three>" },
      { tag: "p", text: "loose" },
      { tag: "p", text: "block" },
      { tag: "p", text: "after" },
      { tag: "p", text: "outer" },
      { tag: "p", text: "inner" },
      {
        tag: "table",
        rows: [
          ["地区", "金额"],
          ["a|b", "x|n1|n2"],
        ],
      },
      { tag: "p", text: "badchar and a lone  surrogate" },
      { tag: "p", text: "pic" },
    ]);

    const text = libreOfficeText(bytes);
    for (const words of ["typed straight into the page", "季度报告", "Six", "inner", "n2", "pic"]) {
      expect(text).toContain(words);
    }
    expect(text).not.toContain(PICTURE_NOTICE_TEXT);
  }, 120_000);

  it("an empty page is written as the one placeholder paragraph", async () => {
    const { blocks } = await mammothBlocks(await save(pageOf("<p>\u00a0</p><h5> </h5>")));
    expect(blocks).toEqual([{ tag: "p", text: "（空文档）" }]);
  });
});

describe("word bridge failures arrive as messages", () => {
  it.each([
    ["the converter, for bytes that are no package", () => convertDocxToHtml(new Uint8Array(10))],
    ["the legacy reader, for a damaged compound file", () =>
      readLegacyWord(new Uint8Array([0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1, 0, 0]))],
  ])("%s", async (_, call) => {
    await expect(call()).rejects.toThrow(/./);
  });
});
