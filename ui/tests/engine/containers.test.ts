import { readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import { loadEngine } from "../../src/engine/bridge";
import { CompoundFile, XmlDocument, ZipPackage, escapeXml } from "../../src/engine/containers";

const fixtures = resolve(__dirname, "../../../fixtures/containers");
const fixture = (name: string) => new Uint8Array(readFileSync(join(fixtures, name)));

beforeAll(async () => {
  // Node cannot fetch the .wasm by file path: hand the module its binary.
  const dir = process.env.ORVANE_WASM_DIR ?? resolve(__dirname, "../../../build/engine-wasm-out");
  await loadEngine({ wasmBinary: readFileSync(join(dir, "orvane-engine.wasm")) });
});

describe("ZipPackage through the bridge", () => {
  it("reads, replaces, regenerates and reads back a real .docx", async () => {
    const docx = await ZipPackage.load(fixture("hello.docx"));
    const paths = docx.paths();
    expect(paths).toContain("word/document.xml");
    const document = await docx.readText("word/document.xml");
    expect(document).toContain("你好，世界");
    const styles = await docx.readBytes("word/styles.xml");

    docx.put("word/document.xml", "<w:document>替换</w:document>");
    const stored = await docx.generate("store");
    docx.dispose();

    const again = await ZipPackage.load(stored);
    expect(again.paths()).toEqual([...paths, "word/"]);
    expect(await again.readText("word/document.xml")).toBe("<w:document>替换</w:document>");
    expect(await again.readBytes("word/styles.xml")).toEqual(styles);
    expect(await again.readBase64("word/document.xml")).toBe(
      Buffer.from("<w:document>替换</w:document>").toString("base64"),
    );
    again.dispose();
  });

  it("reports absence as null and case-different paths as absent", async () => {
    const docx = await ZipPackage.load(fixture("hello.docx"));
    expect(docx.has("WORD/document.xml")).toBe(false);
    expect(await docx.readText("WORD/document.xml")).toBeNull();
    expect(await docx.readBytes("missing")).toBeNull();
    docx.dispose();
  });

  it("builds a new package with bytes and Deflate", async () => {
    const zip = await ZipPackage.create();
    zip.put("ppt/slides/slide1.xml", "<p:sld/>");
    zip.putBytes("ppt/media/image1.png", new Uint8Array([137, 80, 78, 71, 0, 255]));
    const bytes = await zip.generate("deflate");
    zip.dispose();
    const back = await ZipPackage.load(bytes);
    expect(back.paths()).toEqual([
      "ppt/",
      "ppt/slides/",
      "ppt/slides/slide1.xml",
      "ppt/media/",
      "ppt/media/image1.png",
    ]);
    expect(await back.readBytes("ppt/media/image1.png")).toEqual(
      new Uint8Array([137, 80, 78, 71, 0, 255]),
    );
    back.dispose();
  });

  it("rejects bytes that are not a ZIP archive with the engine's message", async () => {
    await expect(ZipPackage.load(fixture("hello.doc"))).rejects.toThrow(/^zip: not a ZIP archive/);
    await expect(ZipPackage.load(new Uint8Array())).rejects.toThrow(/zip:/);
  });

  it("frees what it allocates", async () => {
    const engine = await loadEngine();
    const pptx = fixture("slides.pptx");
    const cycle = async () => {
      const p = await ZipPackage.load(pptx);
      p.put("ppt/slides/slide1.xml", "x".repeat(100_000));
      await p.readBytes("ppt/slides/slide2.xml");
      await p.generate("store");
      await p.generate("deflate");
      await p.readText("nope").catch(() => null);
      p.dispose();
      await ZipPackage.load(new Uint8Array(1000)).catch(() => null);
    };
    await cycle();
    const heap = engine.HEAPU8.length;
    // A leak of any of the buffers above would add up to tens of megabytes.
    for (let i = 0; i < 200; i++) await cycle();
    expect(engine.HEAPU8.length).toBe(heap);
  });
});

describe("CompoundFile through the bridge", () => {
  it("finds streams whatever the case and lists entries", async () => {
    const doc = await CompoundFile.open(fixture("hello.doc"));
    const word = doc.findStream("worddocument");
    expect(word?.[0]).toBe(0xec);
    expect(word?.[1]).toBe(0xa5);
    expect(doc.findStream("Nothing")).toBeNull();
    expect(doc.entries().some((e) => e.path === "WordDocument" && e.type === "stream")).toBe(true);
    doc.dispose();
  });

  it("rejects what is not a compound file", async () => {
    await expect(CompoundFile.open(fixture("hello.docx"))).rejects.toThrow(/compound file/);
  });
});

describe("XmlDocument through the bridge", () => {
  it("keeps prefixes and flags malformed text with a parsererror element", async () => {
    const text = '<p:sld xmlns:p="urn:p" xmlns:a="urn:a"><a:t>x &amp; y</a:t></p:sld>';
    const good = await XmlDocument.parse(text);
    expect(good.hasParserError()).toBe(false);
    expect(good.serialize()).toBe(text);
    expect(good.countElements("a:t")).toBe(1);
    good.dispose();

    const bad = await XmlDocument.parse("<p:sld><a:t>open</p:sld>");
    expect(bad.hasParserError()).toBe(true);
    expect(bad.countElements("parsererror")).toBe(1);
    bad.dispose();
    expect(await escapeXml(`<"&'>`)).toBe("&lt;&quot;&amp;&apos;&gt;");
  });
});
