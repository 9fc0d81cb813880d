// The one typed bridge between the page and the WebAssembly engine. Subsystem
// modules beside this file (containers.ts, sheet.ts, …) wrap the raw exports.
import createEngineModule from "@engine-wasm/orvane-engine.mjs";

/** Raw exports of the engine module; subsystem wrappers extend this interface. */
export interface EngineModule {
  engineVersion(): string;
  HEAPU8: Uint8Array;
  _malloc(size: number): number;
  _free(ptr: number): void;
}

let engine: Promise<EngineModule> | undefined;

/** Loads the engine once per page; every caller shares the same instance. */
export function loadEngine(overrides?: Record<string, unknown>): Promise<EngineModule> {
  engine ??= createEngineModule(overrides);
  return engine;
}
