// ZIP package benchmark: the engine (WebAssembly, in Node) against JSZip on the same
// large package: load + read every entry, then regenerate stored and with Deflate.
// Each peer runs in its own Node process so that its peak memory is its own.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import {
  fromEngine,
  isText,
  loadEngineModule,
  median,
  packagePath,
  requireUi,
  time,
  toEngine,
} from "./common.mjs";

const ROUNDS = 3;

const peers = {
  async jszip(bytes) {
    const JSZip = requireUi("jszip");
    const zip = await JSZip.loadAsync(bytes);
    for (const [path, f] of Object.entries(zip.files)) {
      if (!f.dir) await f.async(isText(path) ? "string" : "uint8array");
    }
    return {
      store: () => zip.generateAsync({ type: "uint8array", compression: "STORE" }),
      deflate: () => zip.generateAsync({ type: "uint8array", compression: "DEFLATE" }),
      done() {},
    };
  },
  async engine(bytes, m) {
    const input = toEngine(m, bytes);
    const zip = m.ZipPackage.load(input);
    input.delete();
    const error = zip.takeError();
    if (error) throw new Error(error);
    // As ui/src/engine/containers.ts reads: text decoded straight from the engine's
    // heap, other bytes copied out once.
    const decoder = new TextDecoder();
    for (const path of zip.paths()) {
      if (path.endsWith("/")) continue;
      const buffer = zip.readBytes(path);
      if (isText(path)) {
        decoder.decode(m.HEAPU8.subarray(buffer.data(), buffer.data() + buffer.size()));
        buffer.delete();
      } else {
        fromEngine(m, buffer);
      }
    }
    return {
      store: () => fromEngine(m, zip.generate(0)),
      deflate: () => fromEngine(m, zip.generate(8)),
      done: () => zip.delete(),
    };
  },
};

async function runPeer(name) {
  const bytes = new Uint8Array(readFileSync(packagePath));
  const m = name === "engine" ? await loadEngineModule() : undefined;
  const rssBefore = process.resourceUsage().maxRSS;
  const samples = { load: [], store: [], deflate: [], loadCpu: [], storeCpu: [], deflateCpu: [] };
  const keep = (key, t) => {
    samples[key].push(t.ms);
    samples[`${key}Cpu`].push(t.cpu);
  };
  let sizes;
  for (let i = 0; i < ROUNDS; i++) {
    const loaded = await time(() => peers[name](bytes, m));
    keep("load", loaded);
    const s = await time(loaded.result.store);
    const d = await time(loaded.result.deflate);
    keep("store", s);
    keep("deflate", d);
    sizes = { store: s.result.length, deflate: d.result.length };
    loaded.result.done();
  }
  const r = Object.fromEntries(Object.entries(samples).map(([k, v]) => [k, median(v)]));
  Object.assign(r, {
    sizes,
    startMB: rssBefore / 1024,
    peakMB: process.resourceUsage().maxRSS / 1024,
  });
  process.stdout.write(JSON.stringify(r));
}

if (process.argv[2] === "--peer") {
  await runPeer(process.argv[3]);
} else {
  const self = fileURLToPath(import.meta.url);
  const results = {};
  for (const peer of ["jszip", "engine"]) {
    results[peer] = JSON.parse(execFileSync(process.execPath, [self, "--peer", peer]).toString());
  }
  const e = results.engine, j = results.jszip;
  const row = (label, key) =>
    `| ${label} | ${e[key].toFixed(0)} ms (${e[key + "Cpu"].toFixed(0)}) | ` +
    `${j[key].toFixed(0)} ms (${j[key + "Cpu"].toFixed(0)}) | ` +
    `${(j[key] / e[key]).toFixed(1)}× (${(j[key + "Cpu"] / e[key + "Cpu"]).toFixed(1)}×) |`;
  console.log(`Package: ${packagePath}, ${(readFileSync(packagePath).length / 1e6).toFixed(1)} MB; median of ${ROUNDS} rounds\n`);
  console.log("| Operation: wall time (CPU time) | Engine (wasm) | JSZip | JSZip / engine |\n|---|---|---|---|");
  console.log(row("load + read every entry", "load"));
  console.log(row("regenerate stored", "store"));
  console.log(row("regenerate Deflate", "deflate"));
  console.log(
    `| peak RSS of the process | ${e.peakMB.toFixed(0)} MB | ${j.peakMB.toFixed(0)} MB | ${(j.peakMB / e.peakMB).toFixed(1)}× |`,
  );
  console.log(
    `\nOutput sizes: engine stored ${(e.sizes.store / 1e6).toFixed(1)} MB, Deflate ${(e.sizes.deflate / 1e6).toFixed(1)} MB; ` +
      `JSZip stored ${(j.sizes.store / 1e6).toFixed(1)} MB, Deflate ${(j.sizes.deflate / 1e6).toFixed(1)} MB`,
  );
}
