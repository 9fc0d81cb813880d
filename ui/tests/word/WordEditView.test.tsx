import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DocxHtml, WordBlock } from "../../src/engine/word";

const engine = vi.hoisted(() => ({
  readLegacyWord: vi.fn<(bytes: Uint8Array) => Promise<WordBlock[]>>(),
  convertDocxToHtml: vi.fn<(bytes: Uint8Array) => Promise<DocxHtml>>(),
  saveWordDocument: vi.fn<(original: Uint8Array, xhtml: string) => Promise<Uint8Array>>(),
}));
const saveFile = vi.hoisted(() => vi.fn<(name: string, bytes: Uint8Array) => void>());
vi.mock("../../src/engine/word", () => engine);
vi.mock("../../src/shell/save", () => ({ saveFile }));

const { WordEditView } = await import("../../src/word/WordEditView");
const { docxFileName } = await import("../../src/word/docxFileName");

const COMPOUND = new Uint8Array([0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1, 0]);
const ZIP = new Uint8Array([0x50, 0x4b, 3, 4]);

let root: HTMLElement;

async function open(name: string, buffer: Uint8Array) {
  await act(async () => {
    render(<WordEditView file={{ name, ext: name.split(".").pop()!, buffer }} />, root);
  });
  await act(async () => {});
}

const page = () => root.querySelector(".ov-docx-editor") as HTMLElement;
const note = () => root.querySelector(".ov-docx-note")?.textContent ?? "";
const failure = () => root.querySelector(".ov-docx-failure")?.textContent ?? null;
const saveButton = () => root.querySelector("button") as HTMLButtonElement;

beforeEach(() => {
  root = document.createElement("div");
  document.body.appendChild(root);
  vi.resetAllMocks();
});
afterEach(() => {
  render(null, root);
  root.remove();
});

describe("WordEditView: loading", () => {
  it("a package becomes the checked fragment; messages give the partial note", async () => {
    engine.convertDocxToHtml.mockResolvedValue({
      html:
        "<h1 onclick='x()'>标题</h1><p><a href='javascript:alert(1)'>bad</a>" +
        "<a href='https://example.com/'>good</a><script>x()</script><iframe></iframe></p>",
      messages: ["unknown style"],
    });
    await open("a.docx", ZIP);
    expect(engine.convertDocxToHtml).toHaveBeenCalledWith(ZIP);
    expect(page().innerHTML).toBe(
      '<h1>标题</h1><p><a>bad</a><a href="https://example.com/">good</a></p>',
    );
    expect(page().getAttribute("contenteditable")).toBe("true");
    expect(note()).toBe("部分内容未能在页面显示：unknown style");
    expect(failure()).toBeNull();
    expect(root.textContent).not.toContain("正在解析文档…");
  });

  it("an empty fragment without messages leaves an empty page and no note", async () => {
    engine.convertDocxToHtml.mockResolvedValue({ html: "", messages: [] });
    await open("empty.doc", ZIP);
    expect(page().childNodes).toHaveLength(0);
    expect(root.querySelector(".ov-docx-note")).toBeNull();
  });

  it("a picture that fails to load is replaced by the notice box", async () => {
    engine.convertDocxToHtml.mockResolvedValue({
      html: "<p>a<img src='data:image/tiff;base64,AAAA' alt='x'>b</p>",
      messages: [],
    });
    await open("pic.docx", ZIP);
    const img = page().querySelector("img")!;
    img.dispatchEvent(new Event("error"));
    const box = page().querySelector("p > div")!;
    expect(box.textContent).toBe("该图片格式暂不支持预览（如 EMF/WMF 矢量图），正文内容不受影响");
    expect(box.getAttribute("contenteditable")).toBe("false");
    expect(page().querySelector("img")).toBeNull();
  });

  it("a picture that is no image data URI of a shown type becomes the notice box at once", async () => {
    engine.convertDocxToHtml.mockResolvedValue({
      html:
        "<p>a<img src='data:,'>b<img src='https://example.com/x.png'>" +
        "<img src='data:image/png;base64,AA==' onerror='x()' alt='ok'></p>",
      messages: [],
    });
    await open("pic.docx", ZIP);
    const p = page().querySelector("p")!;
    expect(Array.from(p.children).map((c) => c.tagName)).toEqual(["DIV", "DIV", "IMG"]);
    expect(p.querySelector("img")!.outerHTML).toBe('<img src="data:image/png;base64,AA==" alt="ok">');
  });

  it("a compound file goes through the same converter, whatever its extension", async () => {
    engine.convertDocxToHtml.mockResolvedValue({
      html: '<h1>标题</h1><p><strong>粗</strong></p><table><tr><td colspan="2">a</td></tr></table>',
      messages: [],
    });
    await open("old.docx", COMPOUND);
    expect(engine.readLegacyWord).not.toHaveBeenCalled();
    expect(engine.convertDocxToHtml).toHaveBeenCalledWith(COMPOUND);
    expect(page().innerHTML).toBe(
      '<h1>标题</h1><p><strong>粗</strong></p><table><tr><td colspan="2">a</td></tr></table>',
    );
    expect(note()).toBe("");
    expect(failure()).toBeNull();
  });

  it("a compound file whose conversion dropped something shows the partial note", async () => {
    engine.convertDocxToHtml.mockResolvedValue({ html: "<p>正文</p>", messages: ["Text boxes not shown"] });
    await open("old.doc", COMPOUND);
    await act(async () => {});
    expect(note()).toBe("部分内容未能在页面显示：Text boxes not shown");
  });

  it.each([
    [
      "legacy reader",
      COMPOUND,
      "解析失败：旧版 Word 97-2003 二进制格式（.doc）读取失败（缺少 WordDocument 流）。请用 Word/WPS 打开后「另存为 .docx」再打开。",
    ],
    ["converter", ZIP, "解析失败：缺少 WordDocument 流"],
  ])("a %s failure shows its note in the toolbar and over the empty page", async (_, bytes, text) => {
    engine.readLegacyWord.mockRejectedValue(new Error("缺少 WordDocument 流"));
    engine.convertDocxToHtml.mockRejectedValue(new Error("缺少 WordDocument 流"));
    await open("broken.doc", bytes);
    expect(note()).toBe(text);
    expect(failure()).toBe(text);
    expect(page().childNodes).toHaveLength(0);
    // No document: nothing may be written under the file's name, even after typing.
    page().append("typed");
    expect(saveButton().disabled).toBe(true);
    await act(async () => saveButton().click());
    expect(engine.saveWordDocument).not.toHaveBeenCalled();
  });

  it.each([
    ["converted", ZIP],
    ["legacy", COMPOUND],
  ])("a long %s document shows its first screen at once and the rest after a paint; saving waits for all of it", async (_, bytes) => {
    const paragraphs = Array.from({ length: 300 }, (_, i) => `段${i}`);
    engine.convertDocxToHtml.mockResolvedValue({
      html: "<h1>题</h1>" + paragraphs.map((p) => `<p>${p}</p>`).join(""),
      messages: [],
    });
    engine.readLegacyWord.mockResolvedValue([
      { type: "table", rows: [["题"]] },
      ...paragraphs.map((text) => ({ type: "p" as const, text })),
    ]);
    engine.saveWordDocument.mockResolvedValue(new Uint8Array([1]));
    let frame!: FrameRequestCallback;
    const raf = vi.spyOn(window, "requestAnimationFrame").mockImplementation((cb) => ((frame = cb), 1));
    await open("long.docx", bytes);
    const shown = page().children.length;
    expect(shown).toBeGreaterThan(1);
    expect(shown).toBeLessThan(301);
    expect(page().firstElementChild!.textContent).toBe("题");
    expect(root.textContent).not.toContain("正在解析文档…");
    expect(saveButton().disabled).toBe(true);
    await act(async () => saveButton().click());
    expect(engine.saveWordDocument).not.toHaveBeenCalled();

    await act(async () => {
      frame(0);
      await new Promise((r) => setTimeout(r, 0));
    });
    raf.mockRestore();
    expect(page().children).toHaveLength(301);
    expect(page().lastElementChild!.textContent).toBe("段299");
    expect(saveButton().disabled).toBe(false);
    await act(async () => saveButton().click());
    const [original, xhtml] = engine.saveWordDocument.mock.calls[0];
    expect(original).toBe(bytes);
    expect(xhtml).toContain("段299</p>");
  });

  it("the rest of a long document is not added once the view has gone", async () => {
    const paragraphs = Array.from({ length: 300 }, (_, i) => `<p>段${i}</p>`);
    engine.convertDocxToHtml.mockResolvedValue({ html: paragraphs.join(""), messages: [] });
    let frame!: FrameRequestCallback;
    const raf = vi.spyOn(window, "requestAnimationFrame").mockImplementation((cb) => ((frame = cb), 1));
    await open("long.docx", ZIP);
    const oldPage = page();
    const shown = oldPage.children.length;
    await act(async () => render(null, root));
    await act(async () => {
      frame(0);
      await new Promise((r) => setTimeout(r, 0));
    });
    raf.mockRestore();
    expect(oldPage.children).toHaveLength(shown);
  });

  it("a result arriving after the view went away changes nothing", async () => {
    let finish!: (r: DocxHtml) => void;
    engine.convertDocxToHtml.mockReturnValue(new Promise((r) => (finish = r)));
    await open("slow.docx", ZIP);
    const oldPage = page();
    await act(async () => render(null, root));
    await act(async () => finish({ html: "<p>late</p>", messages: [] }));
    expect(oldPage.textContent).toBe("");
  });
});

describe("WordEditView: saving", () => {
  it("hands the engine the original and the page's XHTML (untouched blocks as stubs), shows 保存中…, delivers under the .docx name", async () => {
    engine.convertDocxToHtml.mockResolvedValue({
      html: '<h2 data-ov-block="0:1f">题</h2><p data-ov-block="1:2e">正文</p>',
      messages: [],
    });
    let finish!: (b: Uint8Array) => void;
    engine.saveWordDocument.mockReturnValue(new Promise((r) => (finish = r)));
    await open("报告.DOC", ZIP);
    page().querySelector("p")!.append("，改过");

    await act(async () => saveButton().click());
    expect(saveButton().disabled).toBe(true);
    expect(saveButton().textContent).toContain("保存中…");
    await act(async () => saveButton().click());
    expect(engine.saveWordDocument).toHaveBeenCalledTimes(1);
    const [original, xhtml] = engine.saveWordDocument.mock.calls[0];
    expect(original).toBe(ZIP);
    const saved = new DOMParser().parseFromString(xhtml, "application/xhtml+xml");
    expect(saved.documentElement.namespaceURI).toBe("http://www.w3.org/1999/xhtml");
    const [heading, paragraph] = Array.from(saved.documentElement.children);
    expect(heading.outerHTML).toBe('<h2 data-ov-block="0:1f" data-ov-kept=""></h2>');
    expect(paragraph.localName.toLowerCase()).toBe("p");
    expect(paragraph.getAttribute("data-ov-block")).toBe("1:2e");
    expect(paragraph.textContent).toBe("正文，改过");

    const bytes = new Uint8Array([1, 2]);
    await act(async () => finish(bytes));
    expect(saveFile).toHaveBeenCalledWith("报告.docx", bytes);
    expect(saveButton().disabled).toBe(false);
    expect(saveButton().textContent).toContain("保存 / 另存为 docx");
  });

  it("a failed write delivers nothing, says why and re-enables the button", async () => {
    engine.convertDocxToHtml.mockResolvedValue({ html: "<p>x</p>", messages: [] });
    engine.saveWordDocument.mockRejectedValue(new Error("boom"));
    await open("a.docx", ZIP);
    await act(async () => saveButton().click());
    expect(saveFile).not.toHaveBeenCalled();
    expect(root.querySelector(".ov-docx-save-failure")?.textContent).toBe("保存失败：boom");
    expect(saveButton().disabled).toBe(false);
    expect(saveButton().textContent).toContain("保存 / 另存为 docx");
  });

  it.each([
    ["报告.DOC", "报告.docx"],
    ["a.docx", "a.docx"],
    ["a.doc.docx", "a.doc.docx"],
    ["a.docm", "a.docm.docx"],
    ["README", "README.docx"],
    [".docx", ".docx"],
  ])("file name rule: %s → %s", (name, saved) => {
    expect(docxFileName(name)).toBe(saved);
  });
});
