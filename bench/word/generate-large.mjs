// Writes bench.fodt: a long report (headings, formatted paragraphs, bulleted lists,
// tables with merged cells, a picture per section) that LibreOffice turns into the
// benchmark .docx. Usage: node generate-large.mjs OUT_DIR [SECTIONS]
import { writeFileSync } from "node:fs";
import { deflateSync } from "node:zlib";
import { join } from "node:path";

const [outDir, sectionArg] = process.argv.slice(2);
const sections = Number(sectionArg ?? 120);

// A 96 × 64 PNG with a gradient, different for each section.
function crc32(bytes) {
  let c = ~0;
  for (const b of bytes) {
    c ^= b;
    for (let k = 0; k < 8; k++) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
  }
  return ~c >>> 0;
}
function png(seed) {
  const w = 96, h = 64;
  const raw = Buffer.alloc((w * 3 + 1) * h);
  for (let y = 0; y < h; y++) {
    raw[y * (w * 3 + 1)] = 0;
    for (let x = 0; x < w; x++) {
      const o = y * (w * 3 + 1) + 1 + x * 3;
      raw[o] = (x * 2 + seed * 7) & 255;
      raw[o + 1] = (y * 3 + seed * 13) & 255;
      raw[o + 2] = (x * y + seed) & 255;
    }
  }
  const chunk = (type, data) => {
    const len = Buffer.alloc(4);
    len.writeUInt32BE(data.length);
    const td = Buffer.concat([Buffer.from(type), data]);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(td));
    return Buffer.concat([len, td, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(w, 0);
  ihdr.writeUInt32BE(h, 4);
  ihdr.set([8, 2, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", ihdr),
    chunk("IDAT", deflateSync(raw)),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

const words = ("the quarterly results show steady growth across all regions while costs " +
  "remained within budget and the team delivered every planned milestone on time " +
  "季度 结果 显示 各 地区 稳定 增长").split(" ");
let n = 0;
const sentence = (len) => {
  const out = [];
  for (let i = 0; i < len; i++) out.push(words[(n++ * 7 + i * 3) % words.length]);
  return out.join(" ");
};
const esc = (s) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;");

const body = [];
for (let s = 1; s <= sections; s++) {
  body.push(`<text:h text:style-name="Heading_20_1" text:outline-level="1">Section ${s}</text:h>`);
  for (let p = 0; p < 6; p++) {
    body.push(`<text:p>${esc(sentence(30))} <text:span text:style-name="B">${esc(sentence(4))}</text:span> ` +
      `<text:span text:style-name="I">${esc(sentence(5))}</text:span> ${esc(sentence(25))}.</text:p>`);
  }
  body.push(`<text:h text:style-name="Heading_20_2" text:outline-level="2">Figures ${s}</text:h>`);
  body.push(`<text:p><draw:frame draw:name="Pic${s}" text:anchor-type="as-char" svg:width="4cm" svg:height="2.7cm">` +
    `<draw:image><office:binary-data>${png(s).toString("base64")}</office:binary-data></draw:image>` +
    `<svg:desc>Figure ${s}</svg:desc></draw:frame></text:p>`);
  body.push(`<text:list text:style-name="LB">` +
    [1, 2, 3].map((i) => `<text:list-item><text:p>${esc(sentence(10))}</text:p>` +
      (i === 2 ? `<text:list><text:list-item><text:p>${esc(sentence(8))}</text:p></text:list-item></text:list>` : "") +
      `</text:list-item>`).join("") + `</text:list>`);
  // A table with a header row, a cell spanning two columns and one spanning two rows.
  const rows = [];
  for (let r = 0; r < 12; r++) {
    const cells = [];
    for (let c = 0; c < 5; c++) {
      if (r === 3 && c === 2) { cells.push(`<table:table-cell table:number-columns-spanned="2"><text:p>${esc(sentence(3))}</text:p></table:table-cell><table:covered-table-cell/>`); c++; continue; }
      if (r === 6 && c === 0) { cells.push(`<table:table-cell table:number-rows-spanned="2"><text:p>${esc(sentence(2))}</text:p></table:table-cell>`); continue; }
      if (r === 7 && c === 0) { cells.push(`<table:covered-table-cell/>`); continue; }
      cells.push(`<table:table-cell><text:p>${r === 0 ? "Column " + (c + 1) : esc(sentence(3))}</text:p></table:table-cell>`);
    }
    const row = `<table:table-row>${cells.join("")}</table:table-row>`;
    rows.push(r === 0 ? `<table:table-header-rows>${row}</table:table-header-rows>` : row);
  }
  body.push(`<table:table table:name="T${s}"><table:table-column table:number-columns-repeated="5"/>${rows.join("")}</table:table>`);
}

const fodt = `<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:styles>
  <style:style style:name="Heading" style:family="paragraph" style:class="text"/>
  <style:style style:name="Heading_20_1" style:display-name="Heading 1" style:family="paragraph" style:parent-style-name="Heading" style:default-outline-level="1"/>
  <style:style style:name="Heading_20_2" style:display-name="Heading 2" style:family="paragraph" style:parent-style-name="Heading" style:default-outline-level="2"/>
 </office:styles>
 <office:automatic-styles>
  <style:style style:name="B" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
  <style:style style:name="I" style:family="text"><style:text-properties fo:font-style="italic"/></style:style>
  <text:list-style style:name="LB">
   <text:list-level-style-bullet text:level="1" text:bullet-char="•"/>
   <text:list-level-style-bullet text:level="2" text:bullet-char="◦"/>
  </text:list-style>
 </office:automatic-styles>
 <office:body><office:text>
${body.join("\n")}
 </office:text></office:body>
</office:document>
`;
writeFileSync(join(outDir, "bench.fodt"), fodt);
