// Opening a workbook in the real page, in Debian's Chromium, the way a user does: "打开文件"
// and the file chooser, with the page served from the asset table by orvane-asset-server.
// Shared by the page-opening benchmarks (open-large.mjs, open-real.mjs).
// The time runs from the file being handed to the page (the file input's change event) to
// the first animation frame after the first data field of row 1 shows its value on screen.
// The peer, in the same page of the same browser: SheetJS reads the same file from its own
// file input (XLSX.read of the whole workbook, default options) and builds a table of the
// first rows with a text field per cell, as the grid shows them.
import { createRequire } from "node:module";

import { chromiumPssMB, openAppPage, printProfile } from "../page-bench.mjs";

const require = createRequire(new URL("../../ui/package.json", import.meta.url));
const { chromium } = require("playwright-core");

// Runs in the page before the file is handed over: resolves with the milliseconds from the
// change event to the first animation frame after row 1's first field was laid out on screen
// with its value (that frame follows the paint that showed it), and the longest task of the
// page's main thread that ended after the change event (long tasks are those over 50 ms).
function watchFirstRow({ selector, expected }) {
  const longTasks = [];
  new PerformanceObserver((list) => longTasks.push(...list.getEntries())).observe({
    type: "longtask",
  });
  window.__opened = new Promise((done) => {
    let handedAt = 0;
    const shown = () => {
      const field = document.querySelector(selector);
      if (!field || (field.value ?? field.textContent) !== expected) return false;
      const box = field.getBoundingClientRect();
      return box.width > 0 && box.height > 0 && box.top < innerHeight && box.bottom > 0;
    };
    const finish = () => {
      const ms = performance.now() - handedAt;
      // Long-task entries arrive after their task: give them a moment.
      setTimeout(() => {
        const longest = longTasks
          .filter((t) => t.startTime + t.duration > handedAt)
          .reduce((most, t) => Math.max(most, t.duration), 0);
        done({ ms, longestTaskMs: longest });
      }, 100);
    };
    const poll = () => {
      if (shown()) requestAnimationFrame(finish);
      else requestAnimationFrame(poll);
    };
    addEventListener(
      "change",
      () => {
        handedAt = performance.now();
        requestAnimationFrame(poll);
      },
      { capture: true, once: true },
    );
  });
}

// The peer's page part: its own file input, SheetJS reading the file whole, and a table of
// the first `rowCount` rows and `columnCount` columns of the first sheet over the page.
function installPeer({ rowCount, columnCount }) {
  const input = Object.assign(document.createElement("input"), { type: "file", id: "peer-input" });
  input.addEventListener("change", async () => {
    const bytes = new Uint8Array(await input.files[0].arrayBuffer());
    // Kept, as a viewer keeps it to show the other rows.
    const book = (window.__peerBook = XLSX.read(bytes, { type: "array" }));
    const rows = XLSX.utils.sheet_to_json(book.Sheets[book.SheetNames[0]], {
      header: 1,
      defval: "",
      raw: true,
    });
    const table = document.createElement("table");
    table.id = "peer-table";
    table.style.cssText = "position:fixed;inset:0;background:#fff;z-index:1000;font-size:13px";
    const body = table.createTBody();
    rows.slice(0, rowCount).forEach((row, r) => {
      const tr = body.insertRow();
      tr.dataset.row = String(r);
      tr.insertCell().textContent = String(r + 1);
      for (const value of row.slice(0, columnCount)) {
        const field = Object.assign(document.createElement("input"), { value: String(value) });
        tr.insertCell().append(field);
      }
    });
    document.body.append(table);
  });
  document.body.append(input);
}

/**
 * The page's main thread in a trace: the renderer main thread that ran the most tasks. Its
 * complete events, in order of start.
 */
function mainThreadEvents(events) {
  const mains = events.filter((e) => e.name === "thread_name" && e.args?.name === "CrRendererMain");
  const tasksOf = (m) =>
    events.filter((e) => e.ph === "X" && e.pid === m.pid && e.tid === m.tid && e.dur !== undefined);
  const busiest = mains
    .map(tasksOf)
    .sort((a, b) => b.reduce((s, e) => s + e.dur, 0) - a.reduce((s, e) => s + e.dur, 0))[0];
  return (busiest ?? []).sort((a, b) => a.ts - b.ts || b.dur - a.dur);
}

/**
 * Main-thread CPU time while opening, from the trace's thread clock: the sum over its tasks
 * and the longest task. Unlike wall time, this hardly depends on what else the machine runs.
 */
function taskCpuTimes(events) {
  // Tasks are the outermost events, whatever their name (a task run for the debugging
  // protocol, which hands over the files, is no RunTask).
  const tasks = [];
  for (const e of mainThreadEvents(events)) {
    const last = tasks[tasks.length - 1];
    if (!last || e.ts >= last.ts + last.dur) tasks.push(e);
  }
  const cpu = tasks.map((e) => (e.tdur ?? e.dur) / 1000);
  return { cpuMs: cpu.reduce((s, v) => s + v, 0), longestTaskCpuMs: Math.max(0, ...cpu) };
}

/** The renderer main thread's trace events while opening: time by event name (self time). */
function printTrace(events) {
  const complete = mainThreadEvents(events);
  // Self time: each event's duration less that of the events nested directly in it.
  const self = new Map();
  const stack = [];
  for (const e of complete) {
    while (stack.length && stack[stack.length - 1].ts + stack[stack.length - 1].dur <= e.ts) stack.pop();
    const parent = stack[stack.length - 1];
    if (parent) self.set(parent.name, (self.get(parent.name) ?? 0) - e.dur);
    self.set(e.name, (self.get(e.name) ?? 0) + e.dur);
    stack.push(e);
  }
  const tasks = [];
  for (const e of complete) {
    const last = tasks[tasks.length - 1];
    if (!last || e.ts >= last.ts + last.dur) tasks.push(e);
  }
  // The long tasks one by one, with what ran inside them (self time by event name).
  for (const task of tasks.filter((t) => t.dur > 20_000)) {
    const inside = new Map();
    for (const e of complete) {
      if (e.ts >= task.ts && e.ts + e.dur <= task.ts + task.dur && e !== task) {
        inside.set(e.name, (inside.get(e.name) ?? 0) + e.dur);
      }
    }
    const top = [...inside]
      .sort((a, b) => b[1] - a[1])
      .slice(0, 6)
      .map(([k, v]) => `${k} ${(v / 1000).toFixed(0)}`)
      .join(", ");
    console.error(`task at +${((task.ts - tasks[0].ts) / 1000).toFixed(0)} ms: ${(task.dur / 1000).toFixed(0)} ms (${top})`);
  }
  console.error(
    [
      `main thread tasks: ${tasks.length}, longest ${(Math.max(0, ...tasks.map((t) => t.dur)) / 1000).toFixed(0)} ms`,
      "main thread by trace event (self time):",
      ...[...self]
        .sort((a, b) => b[1] - a[1])
        .slice(0, 15)
        .map(([k, v]) => `${(v / 1000).toFixed(0).padStart(7)} ms  ${k}`),
    ].join("\n"),
  );
}

/**
 * Opens `file` once in a fresh browser, ours ("ours") or SheetJS ("peer", building a table of
 * `peerCells.rowCount` × `peerCells.columnCount` fields), and waits until the first field
 * shows `firstValue`. Ours also reports how many rows and data columns the grid drew.
 * PROFILE=1 prints the main thread's CPU profile while opening, TRACE=1 its trace events.
 */
export async function openOnce(
  origin,
  kind,
  file,
  firstValue,
  peerCells = { rowCount: 50, columnCount: Infinity },
) {
  const { browser, page } = await openAppPage(chromium, origin, { bypassCSP: kind === "peer" });
  try {
    if (kind === "peer") {
      await page.addScriptTag({ path: require.resolve("xlsx/dist/xlsx.full.min.js") });
      await page.evaluate(installPeer, peerCells);
    }
    const selector =
      kind === "peer"
        ? '#peer-table tr[data-row="0"] input'
        : // the grid's first cell (a build before the formatted grid: its first field)
          '.ov-sheet-cell[data-row="0"][data-col="0"], tr[data-row="0"] input';
    await page.evaluate(watchFirstRow, { selector, expected: firstValue });
    const cdp = await page.context().newCDPSession(page);
    const pssBefore = chromiumPssMB();
    if (process.env.PROFILE) {
      await cdp.send("Profiler.enable");
      await cdp.send("Profiler.setSamplingInterval", { interval: 200 });
      await cdp.send("Profiler.start");
    }
    // Always a trace of the tasks (for their CPU time); TRACE=1 adds what ran inside them.
    const traceEvents = [];
    cdp.on("Tracing.dataCollected", ({ value }) => traceEvents.push(...value));
    const traceDone = new Promise((done) => cdp.once("Tracing.tracingComplete", done));
    await cdp.send("Tracing.start", {
      categories: process.env.TRACE
        ? "devtools.timeline,blink,v8.execute,toplevel,__metadata"
        : "toplevel,__metadata",
      transferMode: "ReportEvents",
    });

    if (kind === "peer") {
      await page.setInputFiles("#peer-input", file);
    } else {
      const chooser = page.waitForEvent("filechooser");
      await page.getByRole("button", { name: "打开文件" }).first().click();
      await (await chooser).setFiles(file);
    }
    const { ms, longestTaskMs } = await page.evaluate(() => window.__opened);
    if (process.env.PROFILE) printProfile((await cdp.send("Profiler.stop")).profile);
    await cdp.send("Tracing.end");
    await traceDone;
    if (process.env.TRACE) printTrace(traceEvents);

    const drawn = await page.evaluate(() => ({
      rowCount: document.querySelectorAll("[data-row-header]").length,
      columnCount: document.querySelectorAll('.ov-sheet-cell[data-row="0"]').length,
    }));
    await cdp.send("HeapProfiler.collectGarbage");
    const { usedSize } = await cdp.send("Runtime.getHeapUsage");
    const pss = chromiumPssMB();
    return {
      drawn,
      ...taskCpuTimes(traceEvents),
      ms,
      longestTaskMs,
      heapMB: usedSize / 2 ** 20,
      pssMB: pss,
      pssGrowthMB: pss - pssBefore,
    };
  } finally {
    await browser.close();
  }
}
