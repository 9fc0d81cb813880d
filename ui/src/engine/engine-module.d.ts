// Types of the Emscripten-generated ES module (built into the build tree by the engine build).
declare module "@engine-wasm/orvane-engine.mjs" {
  import type { EngineModule } from "./bridge";
  const createEngineModule: (overrides?: Record<string, unknown>) => Promise<EngineModule>;
  export default createEngineModule;
}
// The engine's WebAssembly file as a URL (declared here too for builds without Vite's types).
declare module "@engine-wasm/orvane-engine.wasm?url" {
  const url: string;
  export default url;
}
