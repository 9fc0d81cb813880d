// Writes a large presentation package (about 35 MB of parts) for the benchmarks:
// many slides of DrawingML text, one multi-megabyte slide, and incompressible media.
import { mkdirSync, writeFileSync } from "node:fs";
import { bigPart, packagePath, requireUi, workDir } from "./common.mjs";

const JSZip = requireUi("jszip");
const ns =
  'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" ' +
  'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" ' +
  'xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"';

let seed = 42;
const random = () => (seed = (Math.imul(seed, 1103515245) + 12345) >>> 0) / 2 ** 32;
const words = ["季度", "revenue", "增长", "market", "分析", "forecast", "客户", "team", "&amp;", "plan"];

function slide(shapes) {
  let body = "";
  for (let s = 0; s < shapes; s++) {
    let runs = "";
    for (let r = 0; r < 6; r++) {
      let text = "";
      for (let w = 0; w < 8; w++) text += words[Math.floor(random() * words.length)] + " ";
      runs += `<a:r><a:rPr lang="zh-CN" sz="${1800 + r * 100}" b="${r % 2}"/><a:t>${text}</a:t></a:r>`;
    }
    body +=
      `<p:sp><p:nvSpPr><p:cNvPr id="${s + 2}" name="Text ${s}"/><p:cNvSpPr txBox="1"/><p:nvPr/></p:nvSpPr>` +
      `<p:spPr><a:xfrm><a:off x="${s * 1000}" y="${s * 2000}"/><a:ext cx="8000000" cy="1200000"/></a:xfrm>` +
      `<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></p:spPr>` +
      `<p:txBody><a:bodyPr/><a:lstStyle/><a:p>${runs}</a:p></p:txBody></p:sp>`;
  }
  return (
    `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<p:sld ${ns}><p:cSld><p:spTree>` +
    `<p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>` +
    `${body}</p:spTree></p:cSld></p:sld>`
  );
}

const zip = new JSZip();
zip.file("[Content_Types].xml", '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>');
zip.file(bigPart, slide(8000));
for (let i = 2; i <= 240; i++) zip.file(`ppt/slides/slide${i}.xml`, slide(60));
for (let i = 1; i <= 12; i++) {
  const image = new Uint8Array(1_000_000);
  for (let k = 0; k < image.length; k++) image[k] = (random() * 256) | 0;
  zip.file(`ppt/media/image${i}.png`, image);
}
const bytes = await zip.generateAsync({ type: "uint8array", compression: "DEFLATE" });
mkdirSync(workDir, { recursive: true });
writeFileSync(packagePath, bytes);
let total = 0;
for (const f of Object.values(zip.files)) if (!f.dir) total += (await f.async("uint8array")).length;
console.log(
  `${packagePath}: ${(bytes.length / 1e6).toFixed(1)} MB deflated, ${(total / 1e6).toFixed(1)} MB of parts, ` +
    `${Object.keys(zip.files).length} entries; ${bigPart} ${((await zip.file(bigPart).async("string")).length / 1e6).toFixed(1)} MB`,
);
