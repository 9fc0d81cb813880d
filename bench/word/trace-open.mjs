// Where the time goes while the Word page opens a document: a Chromium trace of one opening
// (the file handed over as a user does), summarised per thread: the page's longest tasks with
// their style, layout, parse and script shares, and the converter worker's busy time.
// Usage: node bench/word/trace-open.mjs BUILD_DIR FILE.docx [WAIT_MS]
//   WAIT_MS: idle time between the engine being ready and the file being handed (default 0)
import { createRequire } from "node:module";
import { resolve } from "node:path";
import { openAppPage, startPageServer } from "../page-bench.mjs";

const require = createRequire(new URL("../../ui/package.json", import.meta.url));
const { chromium } = require("playwright-core");
const build = resolve(process.argv[2]);
const file = resolve(process.argv[3]);
const waitMs = Number(process.argv[4] ?? 0);

const server = await startPageServer(build);
const { browser, page } = await openAppPage(chromium, server.origin);
try {
  await page.waitForTimeout(waitMs);
  await page.evaluate(() => {
    window.__complete = new Promise((done) => {
      const poll = () => {
        const save = [...document.querySelectorAll("button:not([disabled])")].some((b) =>
          b.textContent.includes("保存 / 另存为 docx"),
        );
        if (save) requestAnimationFrame(() => done(performance.now() - window.__handedAt));
        else requestAnimationFrame(poll);
      };
      addEventListener(
        "change",
        () => {
          window.__handedAt = performance.now();
          performance.mark("handed");
          requestAnimationFrame(poll);
        },
        { capture: true, once: true },
      );
    });
  });
  await browser.startTracing(page, {
    categories: [
      "devtools.timeline",
      "disabled-by-default-devtools.timeline",
      "blink.user_timing",
      "v8.execute",
      "toplevel",
    ],
  });
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "打开文件" }).first().click();
  await (await chooser).setFiles(file);
  const completeMs = await page.evaluate(() => window.__complete);
  const trace = JSON.parse((await browser.stopTracing()).toString());
  const events = trace.traceEvents ?? trace;
  const threads = new Map();
  for (const e of events) {
    if (e.ph === "M" && e.name === "thread_name") threads.set(`${e.pid}:${e.tid}`, e.args.name);
  }
  const handed = events.find((e) => e.name === "handed");
  const t0 = handed?.ts ?? 0;
  const byThread = new Map();
  for (const e of events) {
    if (e.ph !== "X" || e.ts < t0) continue;
    const name = threads.get(`${e.pid}:${e.tid}`) ?? `${e.pid}:${e.tid}`;
    if (!byThread.has(name)) byThread.set(name, []);
    byThread.get(name).push(e);
  }
  console.log(`whole document on the page after ${Math.round(completeMs)} ms`);
  for (const [name, list] of byThread) {
    if (!/CrRendererMain|DedicatedWorker/.test(name)) continue;
    const tasks = list.filter((e) => e.name === "RunTask" || e.name === "ThreadControllerImpl::RunTask");
    const busy = tasks.reduce((s, e) => s + e.dur, 0) / 1000;
    console.log(`${name}: ${tasks.length} tasks, ${Math.round(busy)} ms busy`);
    const kinds = new Map();
    for (const e of list) {
      if (/^(Layout|UpdateLayoutTree|ParseHTML|FunctionCall|Paint|PrePaint|Layerize|EvaluateScript|v8.compile|CompileCode|v8.wasm.compiledModule|GCEvent|MinorGC|MajorGC|V8.GC_SCAVENGER|HitTest)$/.test(e.name)) {
        kinds.set(e.name, (kinds.get(e.name) ?? 0) + e.dur / 1000);
      }
    }
    console.log("  " + [...kinds].map(([k, v]) => `${k} ${Math.round(v)}`).join(", "));
    const long = tasks.filter((e) => e.dur > 50_000).sort((a, b) => b.dur - a.dur).slice(0, 8);
    for (const task of long) {
      const inside = list.filter((e) => e.ts >= task.ts && e.ts + e.dur <= task.ts + task.dur && e !== task);
      const share = new Map();
      for (const e of inside) {
        if (/^(Layout|UpdateLayoutTree|ParseHTML|FunctionCall|Paint|PrePaint|EvaluateScript|TimerFire|FireAnimationFrame)$/.test(e.name)) {
          share.set(e.name, (share.get(e.name) ?? 0) + e.dur / 1000);
        }
      }
      console.log(
        `  task at ${Math.round((task.ts - t0) / 1000)} ms: ${Math.round(task.dur / 1000)} ms (` +
          [...share].map(([k, v]) => `${k} ${Math.round(v)}`).join(", ") + ")",
      );
    }
  }
} finally {
  await browser.close();
  server.stop();
}
