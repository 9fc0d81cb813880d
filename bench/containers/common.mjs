// Shared set-up of the container benchmarks: peers from ui/node_modules, the engine's
// WebAssembly build, the generated package, and timing helpers.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

export const here = dirname(fileURLToPath(import.meta.url));
export const repo = resolve(here, "../..");
export const requireUi = createRequire(join(repo, "ui/package.json"));
export const wasmDir = resolve(process.env.ORVANE_WASM_DIR ?? join(repo, "build/engine-wasm-out"));
export const workDir = process.env.BENCH_DIR ?? "/tmp/orvane-bench-containers";
export const packagePath = join(workDir, "large.pptx");
export const bigPart = "ppt/slides/slide1.xml";

/** The engine module, run by Node (the Emscripten glue expects CommonJS globals). */
export async function loadEngineModule() {
  globalThis.require ??= createRequire(import.meta.url);
  globalThis.__dirname ??= wasmDir;
  const { default: create } = await import(join(wasmDir, "orvane-engine.mjs"));
  return create({ wasmBinary: readFileSync(join(wasmDir, "orvane-engine.wasm")) });
}

export function toEngine(m, bytes) {
  const b = new m.EngineBytes();
  b.resize(bytes.length);
  m.HEAPU8.set(bytes, b.data());
  return b;
}

export function fromEngine(m, b) {
  const at = b.data();
  const out = m.HEAPU8.slice(at, at + b.size());
  b.delete();
  return out;
}

/** Wall time and CPU time (all threads of the process) of one call, in ms. */
export async function time(fn) {
  const cpu = process.cpuUsage();
  const start = performance.now();
  const result = await fn();
  const used = process.cpuUsage(cpu);
  return { ms: performance.now() - start, cpu: (used.user + used.system) / 1000, result };
}

export const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
export const isText = (path) => /\.(xml|rels)$/.test(path);
