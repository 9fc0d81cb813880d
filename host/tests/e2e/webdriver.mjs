// A small W3C WebDriver client for WebKitWebDriver, enough to drive the host: one
// driver process per test run, sessions that start the automation-enabled host.
import { spawn } from "node:child_process";
import { createServer } from "node:net";
import { setTimeout as sleep } from "node:timers/promises";

const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";

async function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function withTimeout(promise, ms, what) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} timed out after ${ms} ms`)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

export class Driver {
  static async start(env) {
    const port = await freePort();
    const proc = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
      env,
      stdio: ["ignore", "ignore", "inherit"],
    });
    const driver = new Driver(proc, `http://127.0.0.1:${port}`);
    for (let i = 0; i < 100; i++) {
      try {
        await fetch(`${driver.base}/status`);
        return driver;
      } catch {
        await sleep(100);
      }
    }
    proc.kill();
    throw new Error("WebKitWebDriver did not start");
  }

  constructor(proc, base) {
    this.proc = proc;
    this.base = base;
  }

  async request(method, path, body) {
    const response = await fetch(`${this.base}${path}`, {
      method,
      headers: body === undefined ? {} : { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = await response.json();
    if (!response.ok) {
      const { error, message } = json.value ?? {};
      throw new Error(`${method} ${path}: ${error}: ${message}`);
    }
    return json.value;
  }

  // Starts the host binary; a host that never answers would leave this hanging.
  async newSession(binary, timeoutMs = 30000) {
    const value = await withTimeout(
      this.request("POST", "/session", {
        capabilities: {
          alwaysMatch: { "webkitgtk:browserOptions": { binary, args: [] } },
        },
      }),
      timeoutMs,
      "session creation",
    );
    return new Session(this, value.sessionId);
  }

  async stop() {
    this.proc.kill();
    await new Promise((resolve) => {
      if (this.proc.exitCode !== null || this.proc.signalCode !== null) resolve();
      else this.proc.once("exit", resolve);
    });
  }
}

export class Session {
  constructor(driver, id) {
    this.driver = driver;
    this.id = id;
  }

  call(method, path, body) {
    return this.driver.request(method, `/session/${this.id}${path}`, body);
  }

  navigate(url) {
    return this.call("POST", "/url", { url });
  }

  url() {
    return this.call("GET", "/url");
  }

  execute(script, ...args) {
    return this.call("POST", "/execute/sync", { script, args });
  }

  executeAsync(script, ...args) {
    return this.call("POST", "/execute/async", { script, args });
  }

  async find(css) {
    const value = await this.call("POST", "/element", { using: "css selector", value: css });
    return value[ELEMENT];
  }

  click(element) {
    return this.call("POST", `/element/${element}/click`, {});
  }

  windowRect() {
    return this.call("GET", "/window/rect");
  }

  setWindowRect(rect) {
    return this.call("POST", "/window/rect", rect);
  }

  async screenshot() {
    return Buffer.from(await this.call("GET", "/screenshot"), "base64");
  }

  // Polls a script until it returns a truthy value.
  async waitFor(script, what, timeoutMs = 15000) {
    const end = Date.now() + timeoutMs;
    let last;
    while (Date.now() < end) {
      last = await this.execute(script);
      if (last) return last;
      await sleep(150);
    }
    throw new Error(`timed out waiting for ${what} (last value ${JSON.stringify(last)})`);
  }

  async close() {
    await withTimeout(this.call("DELETE", ""), 15000, "session deletion");
  }
}
