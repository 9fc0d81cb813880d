// XML benchmark in Node: the engine (WebAssembly) against @xmldom/xmldom, parsing the
// multi-megabyte slide of the generated package. Each peer runs in its own process.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { bigPart, loadEngineModule, median, packagePath, requireUi } from "./common.mjs";

const ROUNDS = 5;

async function bigText() {
  const JSZip = requireUi("jszip");
  return (await JSZip.loadAsync(readFileSync(packagePath))).file(bigPart).async("string");
}

// Each returns a function that parses the text and counts the elements of the result.
const peers = {
  async xmldom() {
    const { DOMParser } = requireUi("@xmldom/xmldom");
    return (text) => {
      const doc = new DOMParser().parseFromString(text, "application/xml");
      return doc.getElementsByTagName("*").length;
    };
  },
  async engine() {
    const m = await loadEngineModule();
    const encoder = new TextEncoder();
    return (text) => {
      const buffer = new m.EngineBytes();
      buffer.resize(text.length * 3);
      const at = buffer.data();
      const { written } = encoder.encodeInto(text, m.HEAPU8.subarray(at, at + text.length * 3));
      buffer.resize(written);
      const doc = m.XmlDocument.parseBytes(buffer);
      buffer.delete();
      const count = doc.countElements("*");
      doc.delete();
      return count;
    };
  },
};

async function runPeer(name) {
  const text = await bigText();
  const parse = await peers[name]();
  global.gc?.();
  const start = process.resourceUsage().maxRSS;
  const times = [];
  let elements = 0;
  for (let i = 0; i < ROUNDS; i++) {
    const t0 = performance.now();
    elements = parse(text);
    times.push(performance.now() - t0);
  }
  const peakMB = process.resourceUsage().maxRSS / 1024;
  process.stdout.write(JSON.stringify({ ms: median(times), elements, startMB: start / 1024, peakMB }));
}

if (process.argv[2] === "--peer") {
  await runPeer(process.argv[3]);
} else {
  const self = fileURLToPath(import.meta.url);
  const r = {};
  for (const peer of ["xmldom", "engine"]) {
    r[peer] = JSON.parse(execFileSync(process.execPath, ["--expose-gc", self, "--peer", peer]).toString());
  }
  const size = (await bigText()).length;
  console.log(`Part: ${bigPart}, ${(size / 1e6).toFixed(1)} M characters, ${r.engine.elements} elements; median of ${ROUNDS}\n`);
  console.log("| Parse + count elements | Engine (wasm) | @xmldom/xmldom | xmldom / engine |\n|---|---|---|---|");
  console.log(`| time | ${r.engine.ms.toFixed(0)} ms | ${r.xmldom.ms.toFixed(0)} ms | ${(r.xmldom.ms / r.engine.ms).toFixed(1)}× |`);
  console.log(
    `| peak RSS of the process (before parsing) | ${r.engine.peakMB.toFixed(0)} MB (${r.engine.startMB.toFixed(0)}) | ` +
      `${r.xmldom.peakMB.toFixed(0)} MB (${r.xmldom.startMB.toFixed(0)}) | ${(r.xmldom.peakMB / r.engine.peakMB).toFixed(1)}× |`,
  );
  if (r.engine.elements !== r.xmldom.elements) console.log(`\nElement counts differ: xmldom ${r.xmldom.elements}`);
}
