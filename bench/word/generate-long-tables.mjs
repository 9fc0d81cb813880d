// Writes long-tables.fodt: a long report made mostly of tables (21 of them, about 180
// pages in all) with thousands of merged cells, which LibreOffice turns into the .docx
// the page's smoothness is measured on. Usage: node generate-long-tables.mjs OUT_DIR [TABLES]
import { writeFileSync } from "node:fs";
import { join } from "node:path";

const [outDir, tablesArg] = process.argv.slice(2);
const tables = Number(tablesArg ?? 21);
const ROWS = 340;
const COLUMNS = 6;

const escape = (s) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;");
const cell = (text, extra = "") =>
  `<table:table-cell office:value-type="string"${extra}><text:p>${escape(text)}</text:p></table:table-cell>`;
const covered = "<table:covered-table-cell/>";

let body = "";
for (let t = 1; t <= tables; t++) {
  body += `<text:h text:outline-level="1">第 ${t} 章 明细表</text:h>`;
  body += `<text:p>本章列出第 ${t} 组数据，合并单元格按地区与季度归并。</text:p>`;
  body += `<table:table table:name="T${t}"><table:table-column table:number-columns-repeated="${COLUMNS}"/>`;
  body += `<table:table-header-rows><table:table-row>`;
  for (let c = 0; c < COLUMNS; c++) body += cell(`列 ${c + 1}`);
  body += `</table:table-row></table:table-header-rows>`;
  for (let r = 0; r < ROWS; r++) {
    body += "<table:table-row>";
    // The first column merges groups of four rows; every third row merges columns 3 and 4.
    if (r % 4 === 0) body += cell(`地区 ${t}-${r / 4 + 1}`, ' table:number-rows-spanned="4"');
    else body += covered;
    body += cell(`项目 ${r + 1}`);
    if (r % 3 === 0) {
      body += cell(`合并说明 ${r + 1}：这一格跨两列`, ' table:number-columns-spanned="2"') + covered;
    } else {
      body += cell(`${(r * 37 + t * 11) % 1000}.${r % 10}`) + cell(`${(r * 13 + t) % 500}`);
    }
    body += cell(`备注 ${t}-${r + 1}`) + cell(r % 2 ? "是" : "否");
    body += "</table:table-row>";
  }
  body += "</table:table>";
}

const fodt = `<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:body><office:text>${body}</office:text></office:body>
</office:document>
`;
writeFileSync(join(outDir, "long-tables.fodt"), fodt);
