// The real host under Xvfb. The automation-enabled test build (same sources) is driven
// by WebKitWebDriver; the shipped executable, which cannot be driven, is checked from
// the outside with xdotool. Every test user lives in a temporary directory.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import { createServer } from "node:http";
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";

import { Driver } from "./webdriver.mjs";
import { makeTestUser } from "./environment.mjs";
import { closeWindow, waitForWindow, windowsTitled, xdotool } from "./x11.mjs";

const TITLE = "Orvane办公 · 轻量全格式读改";
const ENTRY = "app://main/";
const SHIPPED = process.env.ORVANE_HOST;
const DRIVEN = process.env.ORVANE_AUTOMATION_HOST;
const CLOSE_TOOL = process.env.ORVANE_CLOSE_WINDOW;
const DRAG_SOURCE = process.env.ORVANE_DRAG_SOURCE;
const WINDOW_ICONS = process.env.ORVANE_WINDOW_ICONS;

const welcomeShown = `return document.body.innerText.includes(${JSON.stringify(TITLE)})`;

async function startDriven(driver) {
  const session = await driver.newSession(DRIVEN);
  await session.navigate(ENTRY);
  await session.waitFor(welcomeShown, "the welcome view");
  return session;
}

// Starts the shipped executable as a child, so its exit status can be checked.
function startShipped(env, cwd) {
  const child = spawn(SHIPPED, [], { env, cwd, stdio: ["ignore", "ignore", "pipe"] });
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  const exited = new Promise((resolve) =>
    child.once("exit", (code, signal) => resolve({ code, signal, stderr })),
  );
  return { child, exited };
}

async function exitWithin(exited, ms) {
  return Promise.race([exited, sleep(ms).then(() => ({ code: "timeout" }))]);
}

// Distinct colours in a PNG, by ImageMagick.
function colourCount(png) {
  return Number(execFileSync("identify", ["-format", "%k", "png:-"], { input: png }).toString());
}

describe("native host", () => {
  let user;
  let driver;

  before(async () => {
    user = makeTestUser();
    driver = await Driver.start(user.env);
  });

  after(async () => {
    await driver?.stop();
    user?.remove();
  });

  test("starts with the welcome view, serves the page under its policy and keeps its title and minimum size", async () => {
    const session = await startDriven(driver);
    try {
      // The page's program and the WebAssembly engine both loaded from the origin.
      await session.waitFor(
        "return document.documentElement.getAttribute('data-engine')",
        "the engine",
      );
      // The first frame may still be on its way when the page reports itself ready.
      let png;
      for (const end = Date.now() + 10000; Date.now() < end; await sleep(200)) {
        png = await session.screenshot();
        if (colourCount(png) > 8) break;
      }
      assert.ok(colourCount(png) > 8, "the screenshot shows more than a blank view");

      const answers = await session.executeAsync(`
        const done = arguments[arguments.length - 1];
        const probe = (path) => fetch(path).then((r) => ({
          status: r.status, type: r.headers.get("content-type"),
          policy: r.headers.get("content-security-policy") }));
        Promise.all([probe("/"), probe("/no/such/file.js")]).then(done, (e) => done(String(e)));`);
      assert.equal(answers[0].status, 200);
      assert.match(answers[0].type, /^text\/html/);
      assert.match(answers[0].policy, /script-src 'self' 'wasm-unsafe-eval'/);
      assert.equal(answers[1].status, 404);
      assert.ok(answers[1].policy, "a 404 answer carries the policy too");

      assert.deepEqual(await session.windowRect(), { x: 0, y: 0, width: 1200, height: 800 });
      await session.setWindowRect({ width: 500, height: 400 });
      const shrunk = await session.windowRect();
      assert.deepEqual([shrunk.width, shrunk.height], [800, 600]);
      await session.setWindowRect({ width: 1500, height: 1100 });
      const grown = await session.windowRect();
      assert.deepEqual([grown.width, grown.height], [1500, 1100]);

      // The window keeps its own title whatever the page calls itself.
      await session.execute("document.title = 'something else'");
      await sleep(300);
      assert.equal((await windowsTitled(TITLE)).length, 1);
    } finally {
      await session.close();
    }
  });

  test("keeps the page's storage across two starts", async () => {
    const first = await startDriven(driver);
    await first.execute("localStorage.setItem('ov_probe', 'kept')");
    await first.close();
    await sleep(500);
    const second = await startDriven(driver);
    try {
      assert.equal(await second.execute("return localStorage.getItem('ov_probe')"), "kept");
    } finally {
      await second.close();
    }
  });

  test("saves downloads in the download folder under free, clean names", async () => {
    const session = await startDriven(driver);
    try {
      // One save per page action, as the page does it: a second click in the same
      // moment would replace the first navigation.
      const folder = user.dirs.downloads;
      const saved = () => (existsSync(folder) ? readdirSync(folder) : []);
      for (const [i, name] of ["x.txt", "x.txt", "../escape.txt"].entries()) {
        await session.execute(`
          const a = document.createElement("a");
          a.href = URL.createObjectURL(new Blob([arguments[1]], { type: "text/plain" }));
          a.download = arguments[0];
          document.body.append(a);
          a.click();
          a.remove();`, name, `content ${i}`);
        const end = Date.now() + 10000;
        while (saved().filter((n) => readFileSync(join(folder, n), "utf8")).length <= i) {
          assert.ok(Date.now() < end, `download ${i} arrived`);
          await sleep(100);
        }
      }

      const names = readdirSync(folder).sort();
      assert.ok(names.includes("x.txt") && names.includes("x (1).txt"), names.join(", "));
      const contents = ["x.txt", "x (1).txt"].map((n) => readFileSync(join(folder, n), "utf8"));
      assert.deepEqual(contents, ["content 0", "content 1"]);
      assert.ok(names.some((n) => n.endsWith("escape.txt")), names.join(", "));
      assert.ok(!existsSync(join(user.dirs.home, "escape.txt")));
    } finally {
      await session.close();
    }
  });

  test("never leaves the application origin; clicked web links go to the system browser", async () => {
    const hits = [];
    const server = createServer((req, res) => {
      hits.push(req.url);
      res.end("<title>elsewhere</title>");
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    const web = `http://127.0.0.1:${server.address().port}/page`;
    const session = await startDriven(driver);
    try {
      await session.execute(`location.href = "file:///etc/hostname"`);
      await session.execute(`location.href = ${JSON.stringify(web + "?script")}`);
      await session.execute(`window.open(${JSON.stringify(web + "?popup")})`);
      const link = await session.execute(`
        const a = document.createElement("a");
        a.href = ${JSON.stringify(web + "?clicked")};
        a.textContent = "elsewhere";
        a.style = "position:fixed;left:300px;top:300px;z-index:99;font-size:40px";
        document.body.append(a);
        return a;`);
      await session.click(Object.values(link)[0]);

      const end = Date.now() + 10000;
      while (!existsSync(user.dirs.browserLog) && Date.now() < end) await sleep(150);
      assert.equal(readFileSync(user.dirs.browserLog, "utf8").trim(), web + "?clicked");
      assert.match(await session.url(), /^app:\/\/main\//);
      assert.ok(await session.execute(welcomeShown));
      assert.deepEqual(hits, [], "the window itself never fetched the other origin");
    } finally {
      await session.close();
      server.close();
    }
  });

  test("the shipped host shows its icon, opens a real file through the GTK file dialog and exits cleanly when closed", async () => {
    const fileName = "季度报告.pdf";
    const folder = join(user.dirs.root, "documents");
    mkdirSync(folder);
    writeFileSync(join(folder, fileName), "%PDF-1.4\n%%EOF\n");

    // Where the page's "打开文件" button sits, measured in the driven build: the same page
    // in the same window size, at the origin of the screen (Xvfb has no window manager).
    const measuring = await startDriven(driver);
    const button = await measuring.execute(`
      // The welcome view's button, the last of the page's "打开文件" buttons.
      const b = [...document.querySelectorAll("button")]
        .filter((e) => e.textContent.trim() === "打开文件").pop();
      const r = b.getBoundingClientRect();
      return { x: Math.round(r.x + r.width / 2), y: Math.round(r.y + r.height / 2) };`);
    await measuring.close();
    await sleep(500);

    // The dialog opens in the working directory, which holds just the file.
    const shipped = startShipped(user.env, folder);
    try {
      const win = await waitForWindow(TITLE);
      // The window offers the embedded icon in every rendered size.
      const icons = execFileSync(WINDOW_ICONS, [win]).toString().trim().split("\n");
      const sizes = ["16x16", "24x24", "32x32", "48x48", "64x64", "256x256"];
      assert.deepEqual(icons.sort(), sizes.sort());
      const openDialog = async () => {
        for (let attempt = 0; attempt < 20; attempt++) {
          await xdotool("mousemove", String(button.x), String(button.y), "click", "1");
          for (const end = Date.now() + 1500; Date.now() < end; await sleep(100)) {
            const [dialog] = await windowsTitled("Select File");
            if (dialog) return dialog;
          }
        }
        assert.fail("the GTK file dialog did not open");
      };
      const dialogGone = async () => {
        for (const end = Date.now() + 10000; Date.now() < end; await sleep(100)) {
          if (!(await windowsTitled("Select File")).length) return true;
        }
        return false;
      };

      // Cancelling first: the page stays as it was (the recent list below holds one file).
      await openDialog();
      await xdotool("key", "Escape");
      assert.ok(await dialogGone(), "the cancelled dialog closed");

      await openDialog();
      await xdotool("key", "ctrl+l");
      await sleep(800);
      await xdotool("type", "--delay", "40", fileName);
      await sleep(500);
      await xdotool("key", "Return");
      assert.ok(await dialogGone(), "the dialog took the file");
      await sleep(3000); // the page reads the file and stores its recent list

      await closeWindow(CLOSE_TOOL, win);
      const { code, stderr } = await exitWithin(shipped.exited, 15000);
      assert.equal(code, 0, stderr);
    } finally {
      shipped.child.kill();
    }

    // The page put the opened file at the top of its recent list, which the shipped
    // host kept on disk.
    const session = await startDriven(driver);
    try {
      const recents = JSON.parse(
        await session.execute("return localStorage.getItem('ov_office_recents')"),
      );
      assert.deepEqual(recents.map((r) => r.name), [fileName]);
      await session.waitFor(
        `return document.body.innerText.includes(${JSON.stringify(fileName)})`,
        "the recent entry",
      );
    } finally {
      await session.close();
    }
  });

  test("a file dropped onto the window from outside opens nothing and reaches no page handler", async () => {
    const dropped = join(user.dirs.root, "dropped.pdf");
    writeFileSync(dropped, "%PDF-1.4\n%%EOF\n");
    const session = await startDriven(driver);
    // A window beside the host's that offers the file for dragging.
    const source = spawn(DRAG_SOURCE, ["1300", "100", `file://${dropped}`], {
      env: user.env,
      stdio: "ignore",
    });
    try {
      await session.execute(`
        window.dragEvents = [];
        for (const type of ["dragenter", "dragover", "drop"]) {
          document.addEventListener(type, () => window.dragEvents.push(type), true);
        }`);
      await waitForWindow("drag source");
      await xdotool("mousemove", "1360", "140");
      await xdotool("mousedown", "1");
      for (let step = 1; step <= 20; step++) {
        await xdotool("mousemove", String(1360 - step * 40), String(140 + step * 15));
        await sleep(40);
      }
      await sleep(300);
      await xdotool("mouseup", "1");
      await sleep(1000);

      assert.deepEqual(await session.execute("return window.dragEvents"), []);
      assert.match(await session.url(), /^app:\/\/main\//);
      assert.ok(await session.execute(welcomeShown));
      assert.ok(!(await session.execute("return document.body.innerText.includes('dropped.pdf')")));
    } finally {
      source.kill();
      await session.close();
    }
  });

  test("without a display the shipped host stops with a fatal message", async () => {
    const env = { ...user.env };
    delete env.DISPLAY;
    env.WAYLAND_DISPLAY = "orvane-no-such-display";
    const { code, stderr } = await exitWithin(startShipped(env).exited, 15000);
    assert.notEqual(code, 0);
    assert.match(stderr, /fatal: cannot run: /);
  });
});
