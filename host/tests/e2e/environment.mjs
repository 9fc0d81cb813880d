// A throw-away user for one test run: HOME and the XDG folders live in a temporary
// directory, so the host never touches the real user's storage or downloads. Web
// links go to a stand-in browser that only records the address it was given.
import { mkdtempSync, mkdirSync, rmSync, writeFileSync, chmodSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { Driver } from "./webdriver.mjs";

// Removes a test folder. The web view's helper processes can go on writing their caches
// for a moment after the host has gone, so a folder that is not empty yet is retried.
export function removeFolder(path) {
  rmSync(path, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
}

export function makeTestUser() {
  const root = mkdtempSync(join(tmpdir(), "orvane-host-"));
  const dirs = {
    root,
    home: join(root, "home"),
    data: join(root, "data"),
    cache: join(root, "cache"),
    config: join(root, "config"),
    downloads: join(root, "home", "Downloads"),
    browserLog: join(root, "browser-opened.txt"),
  };
  for (const dir of [dirs.home, dirs.data, dirs.cache, dirs.config]) mkdirSync(dir, { recursive: true });

  const browser = join(root, "stand-in-browser.sh");
  writeFileSync(browser, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${dirs.browserLog}'\n`);
  chmodSync(browser, 0o755);
  mkdirSync(join(dirs.data, "applications"), { recursive: true });
  writeFileSync(
    join(dirs.data, "applications", "stand-in-browser.desktop"),
    [
      "[Desktop Entry]",
      "Type=Application",
      "Name=Stand-in browser",
      `Exec=${browser} %u`,
      "MimeType=x-scheme-handler/http;x-scheme-handler/https;",
      "",
    ].join("\n"),
  );
  writeFileSync(
    join(dirs.config, "mimeapps.list"),
    "[Default Applications]\nx-scheme-handler/http=stand-in-browser.desktop\n" +
      "x-scheme-handler/https=stand-in-browser.desktop\n",
  );

  // Settings come from a key file of this user: the file dialog starts in the
  // process's working directory instead of the (empty) recent list.
  mkdirSync(join(dirs.config, "glib-2.0", "settings"), { recursive: true });
  writeFileSync(
    join(dirs.config, "glib-2.0", "settings", "keyfile"),
    "[org/gtk/settings/file-chooser]\nstartup-mode='cwd'\n",
  );

  const env = {
    PATH: process.env.PATH,
    DISPLAY: process.env.DISPLAY,
    XAUTHORITY: process.env.XAUTHORITY ?? "",
    HOME: dirs.home,
    XDG_DATA_HOME: dirs.data,
    XDG_CACHE_HOME: dirs.cache,
    XDG_CONFIG_HOME: dirs.config,
    XDG_RUNTIME_DIR: root,
    GSETTINGS_BACKEND: "keyfile",
    LANG: "C.UTF-8",
    // The GL shader cache would otherwise still be written while the host exits.
    MESA_SHADER_CACHE_DISABLE: "true",
  };
  return { dirs, env, remove: () => removeFolder(root) };
}

// A test user, its WebDriver and one session of the host `binary`; `stop()` ends them
// and removes the user's folders, as does a failed start.
export async function startDrivenHost(binary) {
  const host = { user: makeTestUser(), driver: undefined, session: undefined };
  host.stop = async () => {
    try {
      await host.session?.close();
    } finally {
      await host.driver?.stop();
      host.user.remove();
    }
  };
  try {
    host.driver = await Driver.start(host.user.env);
    host.session = await host.driver.newSession(binary);
  } catch (error) {
    await host.stop();
    throw error;
  }
  return host;
}
