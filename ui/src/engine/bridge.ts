// The one typed bridge between the page and the WebAssembly engine. Subsystem
// modules beside this file (containers.ts, sheet.ts, …) wrap the raw exports.
import createEngineModule from "@engine-wasm/orvane-engine.mjs";
import engineWasmUrl from "@engine-wasm/orvane-engine.wasm?url";

/**
 * A byte buffer owned by the engine (a C++ std::vector<uint8_t>, bound as
 * "EngineBytes"). Engine functions take it by reference and may move its content
 * out; functions returning bytes hand back a new one. Whoever holds it calls delete().
 */
export interface EngineBytes {
  resize(size: number): void;
  /** Address of the first byte in the engine's heap (valid until the next resize). */
  data(): number;
  size(): number;
  delete(): void;
}

/** Raw exports of the engine module; subsystem wrappers extend this interface. */
export interface EngineModule {
  engineVersion(): string;
  EngineBytes: new () => EngineBytes;
  HEAPU8: Uint8Array;
  _malloc(size: number): number;
  _free(ptr: number): void;
}

let engine: Promise<EngineModule> | undefined;
let loaded: EngineModule | undefined;
let compiled: Promise<WebAssembly.Module> | undefined;

/**
 * The engine's WebAssembly compiled once per page, streamed where the server names its type;
 * a worker handed this module need not fetch and compile its own.
 */
export function compileEngine(): Promise<WebAssembly.Module> {
  compiled ??= WebAssembly.compileStreaming(fetch(engineWasmUrl)).catch(async () =>
    WebAssembly.compile(await (await fetch(engineWasmUrl)).arrayBuffer()),
  );
  return compiled;
}

/** Has loadEngine instantiate `module` (compiled elsewhere, e.g. by the page for a worker). */
export function useCompiledEngine(module: WebAssembly.Module): void {
  compiled ??= Promise.resolve(module);
}

/** An engine instance of the compiled module; rejects where it cannot be instantiated. */
function instantiateCompiled(module: WebAssembly.Module): Promise<EngineModule> {
  let failed: (e: unknown) => void = () => {};
  const failure = new Promise<never>((_, reject) => (failed = reject));
  const created = createEngineModule({
    // Emscripten's hook: the instance is made here and handed back.
    instantiateWasm(
      imports: WebAssembly.Imports,
      receive: (instance: WebAssembly.Instance, module: WebAssembly.Module) => void,
    ) {
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module), failed);
      return {};
    },
  });
  return Promise.race([created, failure]);
}

async function instantiate(overrides?: Record<string, unknown>): Promise<EngineModule> {
  if (overrides) return createEngineModule(overrides);
  let module: WebAssembly.Module;
  try {
    module = await compileEngine();
  } catch (e) {
    // Emscripten's own loader is the fallback (it fetches the same file its own way).
    console.warn("the engine did not compile from its URL:", e);
    return createEngineModule();
  }
  return instantiateCompiled(module);
}

/**
 * Loads the engine once per page (or worker); every caller shares the same instance.
 * `overrides` go to Emscripten's module factory instead (tests hand it the binary).
 */
export function loadEngine(overrides?: Record<string, unknown>): Promise<EngineModule> {
  engine ??= instantiate(overrides).then((module) => (loaded = module));
  return engine;
}

/** The engine once loadEngine has finished; for calls that cannot wait (throws before). */
export function loadedEngine(): EngineModule {
  if (loaded === undefined) throw new Error("The engine is not loaded yet");
  return loaded;
}

/** Copies `bytes` into a new engine-owned buffer: the one copy on the way in. */
export function copyToEngine(module: EngineModule, bytes: Uint8Array): EngineBytes {
  const buffer = new module.EngineBytes();
  try {
    buffer.resize(bytes.length);
    // HEAPU8 is read after resize: growing the heap replaces the array.
    module.HEAPU8.set(bytes, buffer.data());
    return buffer;
  } catch (e) {
    buffer.delete();
    throw e;
  }
}

/**
 * Encodes `text` as UTF-8 straight into a new engine-owned buffer (one pass, no
 * intermediate copy).
 */
export function textToEngine(module: EngineModule, text: string): EngineBytes {
  const buffer = new module.EngineBytes();
  try {
    // UTF-8 takes at most three bytes per UTF-16 code unit.
    buffer.resize(text.length * 3);
    const at = buffer.data();
    const room = module.HEAPU8.subarray(at, at + text.length * 3);
    const { written } = new TextEncoder().encodeInto(text, room);
    buffer.resize(written);
    return buffer;
  } catch (e) {
    buffer.delete();
    throw e;
  }
}

/** Decodes an engine buffer as UTF-8 and deletes the buffer. */
export function textFromEngine(module: EngineModule, buffer: EngineBytes): string {
  try {
    const at = buffer.data();
    return new TextDecoder().decode(module.HEAPU8.subarray(at, at + buffer.size()));
  } finally {
    buffer.delete();
  }
}

/** Copies an engine buffer out (the one copy on the way out) and deletes the buffer. */
export function takeFromEngine(module: EngineModule, buffer: EngineBytes): Uint8Array {
  try {
    const at = buffer.data();
    return module.HEAPU8.slice(at, at + buffer.size());
  } finally {
    buffer.delete();
  }
}

/**
 * Runs `use` with `bytes` copied into the engine once, deleting the engine's buffer
 * afterwards whatever happens (the callee may have moved its content out already).
 */
export function withEngineBytes<T>(
  module: EngineModule,
  bytes: Uint8Array,
  use: (buffer: EngineBytes) => T,
): T {
  const buffer = copyToEngine(module, bytes);
  try {
    return use(buffer);
  } finally {
    buffer.delete();
  }
}

/**
 * For engine functions taking (address, length): copies `bytes` into memory from
 * _malloc once, runs `use`, and frees the memory whatever happens.
 */
export function withHeapCopy<T>(
  module: EngineModule,
  bytes: Uint8Array,
  use: (ptr: number, size: number) => T,
): T {
  const ptr = module._malloc(Math.max(1, bytes.length));
  if (!ptr) throw new Error("Out of memory");
  try {
    module.HEAPU8.set(bytes, ptr);
    return use(ptr, bytes.length);
  } finally {
    module._free(ptr);
  }
}
