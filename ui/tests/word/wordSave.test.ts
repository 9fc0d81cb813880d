// The page's save through the WebAssembly engine: the page filled as the view fills it,
// edited in the DOM, handed over as XHTML, and the saved file read back by mammoth against
// its reading of the original (a document LibreOffice wrote).
import { readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import mammoth from "mammoth";
import { beforeAll, describe, expect, it } from "vitest";
import { loadEngine } from "../../src/engine/bridge";
import { saveWordDocument } from "../../src/engine/word";
import { loadWordPage } from "../../src/word/loadWordPage";
import { PageChanges, pageForSave } from "../../src/word/pageForSave";

const fixtures = resolve(__dirname, "../../../fixtures/word-save");

beforeAll(async () => {
  const dir = process.env.ORVANE_WASM_DIR ?? resolve(__dirname, "../../../build/engine-wasm-out");
  await loadEngine({ wasmBinary: readFileSync(join(dir, "orvane-engine.wasm")) });
});

async function openPage(name: string): Promise<{ original: Uint8Array; page: HTMLElement }> {
  const original = new Uint8Array(readFileSync(join(fixtures, name)));
  const page = document.createElement("div");
  document.body.appendChild(page);
  await loadWordPage(original.slice(), page, () => true);
  return { original, page };
}

// Replaces `from` by `to` inside the one text node that holds it.
function retype(page: HTMLElement, from: string, to: string): Text {
  const walker = document.createTreeWalker(page, NodeFilter.SHOW_TEXT);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    const text = n as Text;
    if (text.data.includes(from)) {
      text.data = text.data.replace(from, to);
      return text;
    }
  }
  throw new Error(`no text holds ${from}`);
}

const FEATURES: Record<string, RegExp> = {
  headings: /<h[1-6]>/g,
  "list items": /<li>/g,
  bold: /<strong>/g,
  italic: /<em>/g,
  links: /<a href="http/g,
  pictures: /<img /g,
  tables: /<table>/g,
  cells: /<td>/g,
  notes: /<sup><a href="#(footnote|endnote)/g,
};

async function features(bytes: Uint8Array): Promise<{ counts: Record<string, number>; html: string }> {
  const { value: html } = await mammoth.convertToHtml({ buffer: Buffer.from(bytes) });
  const counts = Object.fromEntries(
    Object.entries(FEATURES).map(([k, re]) => [k, (html.match(re) ?? []).length]),
  );
  return { counts, html };
}

describe("the page saved through the engine, read by mammoth", () => {
  it("a .docx keeps everything but the edit: a changed word and a word made bold", async () => {
    const { original, page } = await openPage("features.docx");
    retype(page, "The WORD to change", "The term to change");
    // Bold applied to one word, as the web view's shortcut does.
    const text = retype(page, "Between the lists.", "Between the lists.");
    const word = text.splitText(text.data.indexOf("lists"));
    word.splitText(5);
    const strong = document.createElement("strong");
    word.replaceWith(strong);
    strong.append(word);

    const saved = await saveWordDocument(original, new XMLSerializer().serializeToString(page));
    const before = await features(original);
    const after = await features(saved);
    expect(after.counts).toEqual({ ...before.counts, bold: before.counts.bold + 1 });
    expect(before.counts.tables).toBeGreaterThan(0);
    expect(after.html).toContain("The term to change");
    expect(after.html).not.toContain("WORD");
    expect(after.html).toContain("Between the <strong>lists</strong>.");
  }, 60_000);

  it("a .doc is written anew with the text and tables the page shows", async () => {
    const { original, page } = await openPage("features.doc");
    retype(page, "The WORD to change", "The term to change");
    const saved = await saveWordDocument(original, new XMLSerializer().serializeToString(page));
    const { counts, html } = await features(saved);
    expect(html).toContain("The term to change");
    expect(html).toContain("Quarterly report");
    expect(counts.tables).toBeGreaterThan(0);
    expect(html).toMatch(/<td><p>cell a<\/p><\/td>/);
  }, 60_000);

  it("a watched page sends untouched blocks as stubs and saves the same file as the whole page", async () => {
    const { original, page } = await openPage("features.docx");
    const changes = new PageChanges(page);
    retype(page, "The WORD to change", "The term to change");
    // A new item after the last of a list, and a link around a word of a paragraph.
    const second = Array.from(page.querySelectorAll("li")).find((li) => li.textContent === "second")!;
    const third = document.createElement("li");
    third.textContent = "third";
    second.after(third);
    const text = retype(page, "Between the lists.", "Between the lists.");
    const word = text.splitText(text.data.indexOf("lists"));
    word.splitText(5);
    const link = document.createElement("a");
    link.href = "https://example.org/x";
    word.replaceWith(link);
    link.append(word);

    const whole = new XMLSerializer().serializeToString(page);
    const stubbed = pageForSave(page, changes);
    changes.stop();
    // The picture's data and the untouched blocks' text stay on the page.
    expect(stubbed).not.toContain("data:image");
    expect(stubbed).not.toContain("Quarterly report");
    expect(stubbed.match(/data-ov-kept/g)?.length).toBeGreaterThan(10);
    const saved = await saveWordDocument(original, stubbed);
    expect(saved).toEqual(await saveWordDocument(original, whole));

    const before = await features(original);
    const after = await features(saved);
    expect(after.counts).toEqual({
      ...before.counts,
      "list items": before.counts["list items"] + 1,
      links: before.counts.links + 1,
    });
    expect(after.html).toMatch(/second<\/li><li>third<\/li><\/ol>/);
    expect(after.html).toContain('Between the <a href="https://example.org/x">lists</a>.');
    expect(after.html).toContain("The term to change");
  }, 60_000);

  it("the engine's refusal arrives as an error", async () => {
    const { original } = await openPage("features.docx");
    await expect(saveWordDocument(original, "<div><p>open</div>")).rejects.toThrow(/well-formed/);
  });
});
