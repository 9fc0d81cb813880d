import { resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

const engineWasmDir = resolve(
  process.env.ORVANE_WASM_DIR ?? fileURLToPath(new URL("../build/engine-wasm-out", import.meta.url)),
);

export default defineConfig({
  resolve: { alias: { "@engine-wasm": engineWasmDir } },
  test: {
    include: ["tests/**/*.test.ts", "tests/**/*.test.tsx"],
    environment: "happy-dom",
  },
});
