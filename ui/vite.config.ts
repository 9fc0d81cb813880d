import { readFileSync, readdirSync } from "node:fs";
import { join, resolve } from "node:path";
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

// The PDF renderer's data files (character maps, standard fonts, image decoders, colour
// profile) go into assets/pdfjs/ of the page build, so the asset table carries them.
// The scripting sandbox is left out: scripts in documents never run.
function pdfRendererData(): Plugin {
  const root = fileURLToPath(new URL("./node_modules/pdfjs-dist/", import.meta.url));
  const folders = ["cmaps", "standard_fonts", "wasm", "iccs"];
  return {
    name: "orvane-pdf-renderer-data",
    apply: "build",
    generateBundle() {
      for (const folder of folders) {
        for (const name of readdirSync(join(root, folder))) {
          if (/quickjs/i.test(name)) continue;
          this.emitFile({
            type: "asset",
            fileName: `assets/pdfjs/${folder}/${name}`,
            source: readFileSync(join(root, folder, name)),
          });
        }
      }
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
  plugins: [contentSecurityPolicy(), pdfRendererData()],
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
