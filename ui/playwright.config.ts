import { defineConfig } from "@playwright/test";

// End-to-end tests drive Debian's Chromium against the built page, served from the
// generated asset table by orvane-asset-server on loopback.
const port = Number(process.env.ORVANE_E2E_PORT ?? 4873);
const server = process.env.ORVANE_ASSET_SERVER ?? "../build/host/orvane-asset-server";

export default defineConfig({
  testDir: "e2e",
  testMatch: "**/*.spec.ts",
  timeout: 60_000,
  expect: { timeout: 15_000 },
  workers: 2,
  reporter: [["list"]],
  use: {
    baseURL: `http://127.0.0.1:${port}/`,
    launchOptions: {
      executablePath: process.env.CHROMIUM_PATH ?? "/usr/bin/chromium",
      args: [
        "--no-sandbox",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
      ],
    },
  },
  webServer: {
    command: `${server} ${port}`,
    url: `http://127.0.0.1:${port}/index.html`,
    reuseExistingServer: false,
    timeout: 10_000,
  },
});
