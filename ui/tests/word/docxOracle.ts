// What independent readers see in a .docx we wrote: mammoth's blocks, and LibreOffice's
// plain text (headless, with a profile of its own so parallel runs do not collide).
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { DOMParser, type Element as XmlElement, type Node as XmlNode } from "@xmldom/xmldom";
import mammoth from "mammoth";

/** A block as mammoth reads it: a heading or paragraph with its text, or a table. */
export type OracleBlock = { tag: string; text: string } | { tag: "table"; rows: string[][] };

function textOf(node: XmlNode): string {
  if (node.nodeType === 3) return node.nodeValue ?? "";
  if (node.nodeType !== 1) return "";
  const el = node as XmlElement;
  if (el.tagName === "br") return "\n";
  let text = "";
  for (let c = el.firstChild; c; c = c.nextSibling) text += textOf(c);
  return text;
}

const childElements = (el: XmlElement) =>
  Array.from(el.childNodes as unknown as XmlNode[]).filter((n) => n.nodeType === 1) as XmlElement[];

/** Headings, paragraphs and tables of the document body in order (cell paragraphs joined by "|"). */
export async function mammothBlocks(bytes: Uint8Array): Promise<{ blocks: OracleBlock[]; warnings: string[] }> {
  const result = await mammoth.convertToHtml({ buffer: Buffer.from(bytes) });
  const doc = new DOMParser().parseFromString(`<root>${result.value}</root>`, "text/xml");
  const blocks = childElements(doc.documentElement as unknown as XmlElement).map((el): OracleBlock => {
    if (el.tagName !== "table") return { tag: el.tagName, text: textOf(el) };
    const rows = Array.from(el.getElementsByTagName("tr") as unknown as XmlElement[]).map((tr) =>
      childElements(tr).map((cell) => childElements(cell).map(textOf).join("|")),
    );
    return { tag: "table", rows };
  });
  return { blocks, warnings: result.messages.map((m) => m.message) };
}

/** The document as LibreOffice's plain-text export; throws when LibreOffice cannot load it. */
export function libreOfficeText(bytes: Uint8Array): string {
  const dir = mkdtempSync(join(tmpdir(), "ov-word-"));
  try {
    const input = join(dir, "saved.docx");
    writeFileSync(input, bytes);
    const run = spawnSync(
      "soffice",
      [
        `-env:UserInstallation=file://${dir}/profile`,
        "--headless",
        "--norestore",
        "--convert-to",
        "txt:Text (encoded):UTF8",
        "--outdir",
        dir,
        input,
      ],
      { encoding: "utf8", timeout: 120_000 },
    );
    const log = `${run.stdout ?? ""}${run.stderr ?? ""}`;
    if (run.status !== 0 || /Error/.test(log)) throw new Error(`LibreOffice: ${log}`);
    return readFileSync(join(dir, "saved.txt"), "utf8").replace(/^\ufeff/, "");
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
