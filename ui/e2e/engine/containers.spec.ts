import { readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { expect, test } from "@playwright/test";

const here = fileURLToPath(new URL(".", import.meta.url));

// The engine module the page is built with, served beside the page (same origin, so the
// page's content security policy applies to it unchanged).
const wasmDir = resolve(
  process.env.ORVANE_WASM_DIR ?? join(here, "../../../build/engine-wasm-out"),
);
const fixtures = resolve(here, "../../../fixtures/containers");

test.beforeEach(async ({ page }) => {
  await page.route("**/__engine-test/*", async (route) => {
    const name = new URL(route.request().url()).pathname.split("/").pop()!;
    await route.fulfill({
      body: readFileSync(join(wasmDir, name)),
      contentType: name.endsWith(".wasm") ? "application/wasm" : "text/javascript",
    });
  });
  await page.goto("/");
  await expect(page.locator("html")).toHaveAttribute("data-engine", /\d/);
});

test("a real .docx goes through the engine bridge in Chromium and back", async ({ page }) => {
  const docx = readFileSync(join(fixtures, "hello.docx")).toString("base64");
  const result = await page.evaluate(async (base64) => {
    const { default: create } = await import("/__engine-test/orvane-engine.mjs" as string);
    const m = await create();
    const toEngine = (bytes: Uint8Array) => {
      const b = new m.EngineBytes();
      b.resize(bytes.length);
      m.HEAPU8.set(bytes, b.data());
      return b;
    };
    const fromEngine = (b: { data(): number; size(): number; delete(): void }) => {
      const out = m.HEAPU8.slice(b.data(), b.data() + b.size());
      b.delete();
      return out;
    };
    const input = toEngine(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
    const zip = m.ZipPackage.load(input);
    input.delete();
    const paths: string[] = zip.paths();
    const before: string = zip.readText("word/document.xml");
    zip.put("word/document.xml", "<w:document>浏览器</w:document>");
    const generated = fromEngine(zip.generate(8));
    zip.delete();

    const again = m.ZipPackage.load(toEngine(generated));
    const after: string = again.readText("word/document.xml");
    const pathsAfter: string[] = again.paths();
    const missing: string = again.readText("Word/document.xml");
    const error: string = again.takeError();
    again.delete();

    const doc = m.XmlDocument.parse("<a:b><c></a:b>");
    const parserError: boolean = doc.hasParserError();
    doc.delete();
    const hasChinese = before.includes("你好");
    return { paths, hasChinese, after, pathsAfter, missing, error, parserError };
  }, docx);

  expect(result.paths).toContain("word/document.xml");
  expect(result.hasChinese).toBe(true);
  expect(result.after).toBe("<w:document>浏览器</w:document>");
  expect(result.pathsAfter).toEqual([...result.paths, "word/"]);
  expect(result.missing).toBe("");
  expect(result.error).toMatch(/no entry/);
  expect(result.parserError).toBe(true);
});
