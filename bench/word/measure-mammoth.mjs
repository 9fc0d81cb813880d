// mammoth converting a .docx to HTML in Node: one JSON line with the conversion time
// and the process's peak resident memory. Usage (from ui/): node ../bench/word/measure-mammoth.mjs FILE
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { resolve } from "node:path";

const require = createRequire(resolve(process.cwd(), "package.json"));
const mammoth = require("mammoth");
const buffer = readFileSync(process.argv[2]);
const start = performance.now();
const result = await mammoth.convertToHtml({ buffer });
const ms = Math.round(performance.now() - start);
console.log(JSON.stringify({ ms, peakMB: process.resourceUsage().maxRSS / 1024, htmlBytes: result.value.length, messages: result.messages.length }));
