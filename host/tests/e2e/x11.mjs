// The X side of the tests: finding windows by title, typing and clicking with xdotool,
// closing a window as a window manager's close button does.
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { setTimeout as sleep } from "node:timers/promises";

const run = promisify(execFile);

export async function xdotool(...args) {
  const { stdout } = await run("xdotool", args);
  return stdout.trim();
}

// Visible windows whose title matches exactly.
export async function windowsTitled(title) {
  const pattern = `^${title.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}$`;
  try {
    const out = await xdotool("search", "--onlyvisible", "--name", pattern);
    return out ? out.split("\n") : [];
  } catch {
    return []; // xdotool exits with 1 when nothing matches
  }
}

export async function waitForWindow(title, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    const [id] = await windowsTitled(title);
    if (id) return id;
    await sleep(100);
  }
  throw new Error(`no window "${title}" within ${timeoutMs} ms`);
}

export async function closeWindow(closeTool, id) {
  await run(closeTool, [id]);
}
