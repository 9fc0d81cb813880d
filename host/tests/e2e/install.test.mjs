// Installing the application: `cmake --install` into a temporary prefix puts the
// executable, the command-line tool, the menu entry and its icons in place, and the
// installed program, started the way the menu entry says, shows the welcome view. The
// Debian package built by CPack carries the same files and depends on the Debian
// packages of the libraries it links.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn, spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";

import { Driver } from "./webdriver.mjs";
import { makeTestUser, removeFolder } from "./environment.mjs";
import { waitForWindow } from "./x11.mjs";

const BUILD_DIR = process.env.ORVANE_BUILD_DIR;
const CMAKE = process.env.CMAKE_COMMAND ?? "cmake";
const CPACK = process.env.CPACK_COMMAND ?? "cpack";
const DRIVEN = process.env.ORVANE_AUTOMATION_HOST;

const TITLE = "Orvane办公 · 轻量全格式读改";
const APP_ID = "com.orvane.office";
const ICON_SIZES = [16, 24, 32, 48, 64, 256];
const INSTALLED = [
  "bin/orvane-office",
  "bin/orvane-engine",
  `share/applications/${APP_ID}.desktop`,
  ...ICON_SIZES.map((n) => `share/icons/hicolor/${n}x${n}/apps/${APP_ID}.png`),
  `share/icons/hicolor/scalable/apps/${APP_ID}.svg`,
];

function run(command, args, options = {}) {
  const result = spawnSync(command, args, { encoding: "utf8", ...options });
  assert.equal(result.status, 0, `${command} ${args.join(" ")}:\n${result.stdout}${result.stderr}`);
  return result.stdout;
}

/** The keys of the [Desktop Entry] group. */
function desktopEntry(path) {
  const entry = {};
  let group = "";
  for (const line of readFileSync(path, "utf8").split("\n")) {
    const header = /^\[(.*)\]$/.exec(line);
    if (header) group = header[1];
    else if (group === "Desktop Entry" && /^[A-Za-z0-9-]+=/.test(line)) {
      const at = line.indexOf("=");
      entry[line.slice(0, at)] = line.slice(at + 1);
    }
  }
  return entry;
}

/** Every file under `root`, as paths relative to it. */
function filesUnder(root, prefix = "") {
  return readdirSync(join(root, prefix), { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? filesUnder(root, join(prefix, e.name)) : [join(prefix, e.name)],
  );
}

const colourCount = (png) =>
  Number(execFileSync("identify", ["-format", "%k", "png:-"], { input: png }).toString());

const windowPicture = (id) => execFileSync("import", ["-window", id, "png:-"]);

/** How many pixels differ noticeably between two pictures of one size. */
function differingPixels(a, b, folder) {
  writeFileSync(join(folder, "a.png"), a);
  writeFileSync(join(folder, "b.png"), b);
  const result = spawnSync("compare", ["-metric", "AE", "-fuzz", "10%", "a.png", "b.png", "null:"], {
    cwd: folder,
    encoding: "utf8",
  });
  const count = Number.parseFloat(result.stderr);
  return Number.isFinite(count) ? count : Infinity; // pictures of different sizes
}

describe("installing into a prefix", () => {
  let root;
  let prefix;

  before(() => {
    root = mkdtempSync(join(tmpdir(), "orvane-install-"));
    prefix = join(root, "prefix");
    run(CMAKE, ["--install", BUILD_DIR, "--prefix", prefix]);
  });

  after(() => removeFolder(root));

  test("puts the program, the tool, the menu entry and its icons in their usual places", () => {
    for (const path of INSTALLED) assert.ok(existsSync(join(prefix, path)), `${path} is installed`);
    for (const n of ICON_SIZES) {
      const icon = join(prefix, `share/icons/hicolor/${n}x${n}/apps/${APP_ID}.png`);
      assert.equal(run("identify", ["-format", "%wx%h", icon]), `${n}x${n}`);
    }

    const entryPath = join(prefix, `share/applications/${APP_ID}.desktop`);
    assert.equal(run("desktop-file-validate", [entryPath]), "", "no errors, warnings or hints");
    const entry = desktopEntry(entryPath);
    assert.equal(entry.Type, "Application");
    assert.equal(entry.Name, "Orvane办公");
    // The menu finds the program on the PATH and the icon in the theme by these names.
    assert.equal(entry.Exec, "orvane-office");
    assert.equal(entry.Icon, APP_ID);
    assert.equal(entry.Terminal, "false");

    // The tool runs from where it was installed.
    assert.match(run(join(prefix, "bin/orvane-engine"), ["--help"]), /zip/);
  });

  test("the installed program, started as its menu entry says, shows the welcome view", async () => {
    const user = makeTestUser();
    const folder = mkdtempSync(join(root, "pictures-"));
    let driver;
    let program;
    try {
      // What the welcome view looks like in this window, from the test build of the same
      // sources, where the page itself can be asked what it shows.
      driver = await Driver.start(user.env);
      const session = await driver.newSession(DRIVEN);
      let expected;
      try {
        await session.navigate("app://main/");
        await session.waitFor(
          `return !!document.querySelector(".ov-welcome") &&
             !!document.documentElement.getAttribute("data-engine")`,
          "the welcome view",
        );
        const id = await waitForWindow(TITLE);
        // The window may show its frames some time after the page is ready: wait for a
        // drawn picture that stays the same for a second.
        let previous;
        let unchanged = 0;
        for (const end = Date.now() + 60000; Date.now() < end && unchanged < 3; ) {
          await sleep(300);
          expected = windowPicture(id);
          const same = previous && differingPixels(previous, expected, folder) === 0;
          unchanged = colourCount(expected) > 8 && same ? unchanged + 1 : 0;
          previous = expected;
        }
      } finally {
        await session.close();
      }
      assert.ok(colourCount(expected) > 8, "the welcome view was drawn");
      await sleep(500);

      const exec = desktopEntry(join(prefix, `share/applications/${APP_ID}.desktop`)).Exec;
      const env = { ...user.env, PATH: `${join(prefix, "bin")}:${user.env.PATH}` };
      program = spawn(exec, [], { env, stdio: ["ignore", "ignore", "pipe"] });
      let stderr = "";
      program.stderr.on("data", (chunk) => (stderr += chunk));
      const id = await waitForWindow(TITLE);
      // A few pixels of anti-aliased glyph edges may differ between the two builds; the
      // welcome text alone inks thousands.
      const tolerated = 400;
      let differing = Infinity;
      for (const end = Date.now() + 60000; Date.now() < end && differing > tolerated; ) {
        differing = differingPixels(expected, windowPicture(id), folder);
        await sleep(300);
      }
      assert.ok(
        differing <= tolerated,
        `the window shows the welcome view (${differing} pixels differ)\n${stderr}`,
      );
    } finally {
      if (program && program.exitCode === null) {
        const exited = new Promise((resolve) => program.once("exit", resolve));
        program.kill();
        await exited;
      }
      await driver?.stop();
      user.remove();
    }
  });

  test("the Debian package holds the same files and depends on the runtime packages", () => {
    const out = join(root, "package");
    run(CPACK, ["-G", "DEB", "-B", out, "--config", join(BUILD_DIR, "CPackConfig.cmake")], {
      cwd: BUILD_DIR,
    });
    const [deb] = readdirSync(out).filter((name) => name.endsWith(".deb"));
    assert.ok(deb, "a .deb was written");
    const debPath = join(out, deb);

    const field = (name) => run("dpkg-deb", ["-f", debPath, name]).trim();
    assert.equal(field("Package"), "orvane-office");
    assert.equal(field("Version"), "1.0.4");
    const depends = field("Depends")
      .split(",")
      .map((d) => d.trim().split(" ")[0]);
    for (const needed of ["libwebkit2gtk-4.1-0", "libgtk-3-0", "libbrotli1", "libc6", "libstdc++6"]) {
      assert.ok(depends.includes(needed), `Depends names ${needed}: ${depends.join(", ")}`);
    }

    // Regular files only, by their paths under /usr.
    const listed = run("dpkg-deb", ["--contents", debPath])
      .split("\n")
      .filter((line) => line.startsWith("-"))
      .map((line) => line.split(/\s+/).pop().replace(/^\.\/usr\//, ""));
    assert.deepEqual(listed.sort(), filesUnder(prefix).sort());

    // apt resolves every dependency from the packages this system knows.
    const simulated = run("apt-get", ["install", "--simulate", "--no-install-recommends", debPath]);
    assert.match(simulated, /^Inst orvane-office /m);
  });
});
