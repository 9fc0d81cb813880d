import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { defineConfig, type Plugin } from "vite";

// The policy is served as a header by the host and the test server too; the meta tag
// keeps the page protected wherever it is opened from.
const csp = readFileSync(new URL("./content-security-policy.txt", import.meta.url), "utf8").trim();

function contentSecurityPolicy(): Plugin {
  return {
    name: "orvane-csp",
    transformIndexHtml: {
      order: "post",
      handler: (html) =>
        html.replace(
          /<meta charset="UTF-8" \/>/,
          (charset) =>
            `${charset}\n    <meta http-equiv="Content-Security-Policy" content="${csp}" />`,
        ),
    },
  };
}

// The WebAssembly engine is built into the build tree; ORVANE_WASM_DIR names it.
const engineWasmDir = resolve(
  process.env.ORVANE_WASM_DIR ?? fileURLToPath(new URL("../build/engine-wasm-out", import.meta.url)),
);

export default defineConfig({
  base: "./",
  resolve: { alias: { "@engine-wasm": engineWasmDir } },
  server: { fs: { allow: [".", engineWasmDir] } },
  plugins: [contentSecurityPolicy()],
  build: {
    target: "es2022",
    outDir: "dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    modulePreload: false,
    chunkSizeWarningLimit: 4096,
  },
  worker: { format: "es" },
});
