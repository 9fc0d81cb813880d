// Writes large-doc.fodt: a long report in English and Chinese (headings, paragraphs with
// links and footnotes, a table every section, one cell with two paragraphs) that
// LibreOffice turns into the legacy reader's benchmark .doc.
// Usage: node generate-large-doc.mjs OUT_DIR [SECTIONS]
import { writeFileSync } from "node:fs";
import { join } from "node:path";

const [outDir, sectionArg] = process.argv.slice(2);
const sections = Number(sectionArg ?? 350);

const english = [
  "The quarterly figures show steady growth across every region, with “notable” gains in the east.",
  "Costs were held flat while revenue rose, which improved the operating margin by two points.",
  "Customer surveys point to faster delivery and clearer invoices as the main reasons for renewals.",
  "The team expects the new warehouse to shorten delivery times further in the coming quarter.",
];
const chinese = [
  "本季度各地区销售额稳步增长，其中华东地区增幅最为明显，达到百分之十二。",
  "成本保持平稳而收入上升，营业利润率因此提高了两个百分点。",
  "客户调查显示，交付更快、账单更清晰是续约的主要原因。",
];
const esc = (s) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

let note = 0;
const body = [];
for (let s = 1; s <= sections; s++) {
  body.push(`<text:h text:outline-level="1">${s}. Section ${s} 第${s}节</text:h>`);
  for (let p = 0; p < 10; p++) {
    let text = esc(english[(s + p) % english.length]) + " " + esc(chinese[(s * 3 + p) % chinese.length]);
    if (p === 2) {
      text += ` See <text:a xlink:type="simple" xlink:href="https://example.com/s${s}">the appendix ${s}</text:a>.`;
    }
    if (p === 5) {
      note++;
      text += `<text:note text:id="n${note}" text:note-class="footnote"><text:note-citation>${note}</text:note-citation><text:note-body><text:p>Source ${note}: internal report.</text:p></text:note-body></text:note>`;
    }
    body.push(`<text:p>${text}</text:p>`);
  }
  const rows = [];
  for (let r = 0; r < 12; r++) {
    const cells = [];
    for (let c = 0; c < 5; c++) {
      const value = r === 0 ? `列 ${c + 1}` : `${(s * 131 + r * 17 + c * 7) % 1000}.${c}`;
      const second = r === 3 && c === 1 ? `<text:p>second line ${s}</text:p>` : "";
      cells.push(`<table:table-cell><text:p>${value}</text:p>${second}</table:table-cell>`);
    }
    rows.push(`<table:table-row>${cells.join("")}</table:table-row>`);
  }
  body.push(
    `<table:table table:name="T${s}"><table:table-column table:number-columns-repeated="5"/>${rows.join("")}</table:table>`,
  );
}

writeFileSync(
  join(outDir, "large-doc.fodt"),
  `<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:body><office:text>
${body.join("\n")}
</office:text></office:body></office:document>
`,
);
