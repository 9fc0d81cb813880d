// What the page-opening benchmarks share: the page served from the asset table, the
// memory of the browser they started, where its main thread spent its time, and the
// Markdown summary of ours against a peer.
import { spawn } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";

/** Starts orvane-asset-server from BUILD_DIR; resolves with its origin and a stop function. */
export async function startPageServer(build) {
  const server = spawn(join(build, "host/orvane-asset-server"), ["0"], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  const port = await new Promise((done, fail) => {
    server.stdout.on("data", (chunk) => {
      const m = /127\.0\.0\.1:(\d+)/.exec(chunk.toString());
      if (m) done(Number(m[1]));
    });
    server.on("exit", () => fail(new Error("asset server exited")));
  });
  return { origin: `http://127.0.0.1:${port}`, stop: () => server.kill() };
}

/**
 * A fresh Debian Chromium with the application page loaded from `origin` and its engine
 * ready (the page marks <html data-engine>). `bypassCSP` lets a peer's script in: the
 * page's policy refuses inline scripts. Resolves with { browser, page }; the caller closes
 * the browser.
 */
export async function openAppPage(chromium, origin, { bypassCSP = false } = {}) {
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: [
      "--no-sandbox",
      "--enable-precise-memory-info",
      "--disable-gpu",
      "--no-first-run",
      "--disable-background-networking",
    ],
  });
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 }, bypassCSP });
    await page.goto(origin + "/index.html");
    await page.getByRole("button", { name: "打开文件" }).first().waitFor();
    await page.locator("html[data-engine]").waitFor({ state: "attached" });
    // SETTLE_MS=N: wait as a user would before picking a file, so that the page's start-up
    // work at idle (the converter's worker) is not inside the measure.
    if (process.env.SETTLE_MS) await page.waitForTimeout(Number(process.env.SETTLE_MS));
    return { browser, page };
  } catch (e) {
    await browser.close();
    throw e;
  }
}

/** Proportional set size of the Chromium processes started by this process, in MB. */
export function chromiumPssMB() {
  const children = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch {
      // The process ended meanwhile.
    }
  }
  let kB = 0;
  const pending = [...(children.get(process.pid) ?? [])];
  while (pending.length) {
    const pid = pending.pop();
    pending.push(...(children.get(pid) ?? []));
    try {
      if (!readFileSync(`/proc/${pid}/comm`, "utf8").startsWith("chrom")) continue;
      const m = /^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"));
      if (m) kB += Number(m[1]);
    } catch {
      // Ended, or not readable.
    }
  }
  return kB / 1024;
}

export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

/**
 * The results of both sides as a Markdown table, medians of the runs, and the ratio of the
 * times. `labels`: heading (the first cell), ours and peer (the column heads), shown (what
 * the time runs to) and peerName (for the ratio).
 */
export function printOpeningSummary(results, labels) {
  const summary = (list) => ({
    ms: median(list.map((r) => r.ms)),
    heapMB: median(list.map((r) => r.heapMB)),
    pssMB: median(list.map((r) => r.pssMB)),
    pssGrowthMB: median(list.map((r) => r.pssGrowthMB)),
    all: list.map((r) => Math.round(r.ms)).join(" / "),
  });
  const ours = summary(results.ours);
  const peer = summary(results.peer);
  const mb = (v) => `${Math.round(v)} MB`;
  console.log(`| ${labels.heading} | ${labels.ours} | ${labels.peer} |`);
  console.log("|---|---|---|");
  console.log(`| ${labels.shown}, median | ${Math.round(ours.ms)} ms | ${Math.round(peer.ms)} ms |`);
  console.log(`| each run | ${ours.all} ms | ${peer.all} ms |`);
  if (labels.complete) {
    const complete = (list) => Math.round(median(list.map((r) => r.completeMs)));
    console.log(`| ${labels.complete}, median | ${complete(results.ours)} ms | ${complete(results.peer)} ms |`);
  }
  console.log(`| JavaScript heap after opening (after GC) | ${mb(ours.heapMB)} | ${mb(peer.heapMB)} |`);
  console.log(`| Chromium processes, PSS after opening | ${mb(ours.pssMB)} | ${mb(peer.pssMB)} |`);
  console.log(`| growth of that PSS while opening | ${mb(ours.pssGrowthMB)} | ${mb(peer.pssGrowthMB)} |`);
  console.log(`\n${labels.peerName} time ÷ ours: ${(peer.ms / ours.ms).toFixed(1)}×`);
}

/** Main-thread time of a CPU profile by kind of code, and its busiest functions. */
export function printProfile(profile) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n.callFrame]));
  const kinds = new Map();
  const functions = new Map();
  const add = (map, key, ms) => map.set(key, (map.get(key) ?? 0) + ms);
  profile.samples.forEach((id, i) => {
    const frame = byId.get(id);
    const ms = (profile.timeDeltas[i + 1] ?? 0) / 1000;
    const url = frame.url.split("/").pop();
    const kind = url.endsWith(".wasm")
      ? "engine (WebAssembly)"
      : url.endsWith(".js")
        ? `page script ${url}`
        : frame.functionName || "(other)";
    add(kinds, kind, ms);
    add(functions, `${frame.functionName || "(anonymous)"} ${url}:${frame.lineNumber}`, ms);
  });
  const list = (map, n) =>
    [...map]
      .sort((a, b) => b[1] - a[1])
      .slice(0, n)
      .map(([k, v]) => `${v.toFixed(0).padStart(7)} ms  ${k}`);
  const lines = ["main thread by kind:", ...list(kinds, 12)];
  console.error([...lines, "busiest functions:", ...list(functions, 25)].join("\n"));
}
