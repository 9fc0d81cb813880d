// mammoth converting a .docx to HTML in Node: one JSON line with the conversion time
// and the process's peak resident memory. Usage: node measure-mammoth.mjs FILE
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
const mammoth = require(process.env.MAMMOTH_PATH ?? "mammoth");
const buffer = readFileSync(process.argv[2]);
const start = performance.now();
const result = await mammoth.convertToHtml({ buffer });
const ms = Math.round(performance.now() - start);
console.log(JSON.stringify({ ms, peakMB: process.resourceUsage().maxRSS / 1024, htmlBytes: result.value.length, messages: result.messages.length }));
