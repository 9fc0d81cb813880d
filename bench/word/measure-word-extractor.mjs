// word-extractor (npm) in Node on the same .doc: `node measure-word-extractor.mjs FILE
// [RUNS]` extracts the file from memory RUNS times (default 5) and prints one JSON line:
// the median time of one extraction, peak resident memory, and the text it found.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { resolve } from "node:path";

const require = createRequire(resolve(process.cwd(), "package.json"));
const WordExtractor = require("word-extractor");
const [file, runArg] = process.argv.slice(2);
const runs = Math.max(1, Number(runArg ?? 5));

const bytes = readFileSync(file);
const extractor = new WordExtractor();
const times = [];
let chars = 0;
for (let i = 0; i < runs; i++) {
  const start = performance.now();
  const doc = await extractor.extract(bytes);
  const text = doc.getBody() + doc.getFootnotes() + doc.getEndnotes() + doc.getHeaders();
  times.push(performance.now() - start);
  chars = text.length;
}
times.sort((a, b) => a - b);
const peakMB = process.resourceUsage().maxRSS / 1024;
console.log(JSON.stringify({ ms: Math.round(times[Math.floor(runs / 2)] * 10) / 10, peakMB: Math.round(peakMB), chars }));
