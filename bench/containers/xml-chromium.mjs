// XML benchmark in Chromium: the engine's WebAssembly build against the browser's own
// DOMParser on the multi-megabyte slide, in a page under the application's content
// security policy. Each peer gets a fresh page.
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { bigPart, median, packagePath, repo, requireUi, wasmDir } from "./common.mjs";

const ROUNDS = 5;
const { chromium } = requireUi("playwright-core");
const JSZip = requireUi("jszip");
const text = await (await JSZip.loadAsync(readFileSync(packagePath))).file(bigPart).async("string");
const csp = readFileSync(join(repo, "ui/content-security-policy.txt"), "utf8").trim();

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM_PATH ?? "/usr/bin/chromium",
  args: ["--no-sandbox", "--disable-gpu", "--enable-precise-memory-info"],
});

// Renderer processes of the Chromium started here (descendants of this process); a
// new context gets one of its own.
function renderers() {
  const parent = new Map();
  for (const pid of readdirSync("/proc").filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      parent.set(pid, stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
    } catch {}
  }
  const mine = (pid) => {
    for (let p = pid; p && p !== "0" && p !== "1"; p = parent.get(p)) {
      if (p === String(process.pid)) return true;
    }
    return false;
  };
  return [...parent.keys()].filter((pid) => {
    try {
      return mine(pid) && readFileSync(`/proc/${pid}/cmdline`, "utf8").includes("--type=renderer");
    } catch {
      return false;
    }
  });
}

const peakMB = (pid) =>
  Number(/VmHWM:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, "utf8"))[1]) / 1024;

async function page() {
  const p = await (await browser.newContext()).newPage();
  await p.route("http://bench.invalid/**", async (route) => {
    const path = new URL(route.request().url()).pathname;
    if (path === "/") {
      return route.fulfill({ body: "<!doctype html><title>bench</title>", contentType: "text/html", headers: { "Content-Security-Policy": csp } });
    }
    if (path === "/part.xml") return route.fulfill({ body: text, contentType: "text/plain; charset=utf-8" });
    const name = path.split("/").pop();
    return route.fulfill({
      body: readFileSync(join(wasmDir, name)),
      contentType: name.endsWith(".wasm") ? "application/wasm" : "text/javascript",
    });
  });
  await p.goto("http://bench.invalid/");
  return p;
}

async function run(peer) {
  const before = new Set(renderers());
  const p = await page();
  const pids = renderers().filter((pid) => !before.has(pid));
  const result = await p.evaluate(
    async ({ peer, rounds }) => {
      const text = await (await fetch("/part.xml")).text();
      let parse;
      if (peer === "engine") {
        const { default: create } = await import("/engine/orvane-engine.mjs");
        const m = await create();
        const encoder = new TextEncoder();
        parse = () => {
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
      } else {
        parse = () =>
          new DOMParser().parseFromString(text, "application/xml").getElementsByTagName("*").length;
      }
      const times = [];
      let elements = 0;
      for (let i = 0; i < rounds; i++) {
        const t0 = performance.now();
        elements = parse();
        times.push(performance.now() - t0);
      }
      return { times, elements };
    },
    { peer, rounds: ROUNDS },
  );
  // Chromium may start spare renderers beside the page's: the page's is the largest.
  const peak = Math.max(...pids.map(peakMB));
  await p.context().close();
  return { ms: median(result.times), elements: result.elements, peak };
}

const dom = await run("domparser");
const engine = await run("engine");
await browser.close();
console.log(`Part: ${bigPart}, ${(text.length / 1e6).toFixed(1)} M characters, ${engine.elements} elements; median of ${ROUNDS}\n`);
console.log("| Parse + count elements | Engine (wasm) | DOMParser | DOMParser / engine |\n|---|---|---|---|");
console.log(`| time | ${engine.ms.toFixed(0)} ms | ${dom.ms.toFixed(0)} ms | ${(dom.ms / engine.ms).toFixed(2)}× |`);
console.log(
  `| peak RSS of the page's renderer process | ${engine.peak.toFixed(0)} MB | ${dom.peak.toFixed(0)} MB | ${(dom.peak / engine.peak).toFixed(2)}× |`,
);
if (dom.elements !== engine.elements) console.log(`\nElement counts differ: DOMParser ${dom.elements}`);
