// The Word converter off the page's thread: an engine instance of its own converts each
// file it is handed and sends the fragment back (its bytes moved, not copied). The page
// hands over the engine it compiled before any file; without it the worker loads its own.
/// <reference lib="webworker" />
import { loadEngine, useCompiledEngine, type EngineModule } from "./bridge";
import { convertInEngine, ConverterRefusal } from "./wordConvert";
import type { ConverterReply, ConverterRequest } from "./wordConverter";

const scope = self as unknown as DedicatedWorkerGlobalScope;
const messageOf = (e: unknown) => (e instanceof Error ? e.message : String(e));
const reply = (message: ConverterReply, transfer: Transferable[] = []) =>
  scope.postMessage(message, transfer);

scope.onmessage = async ({ data }: MessageEvent<ConverterRequest>) => {
  if ("engine" in data) {
    // Instantiated now, so that the first file finds the engine ready; a failure is
    // answered with that file.
    useCompiledEngine(data.engine);
    loadEngine().catch(() => {});
    return;
  }
  let module: EngineModule;
  try {
    module = await loadEngine();
  } catch (e) {
    reply({ id: data.id, unavailable: messageOf(e) });
    return;
  }
  try {
    const converted = convertInEngine(module, data.bytes);
    reply({ id: data.id, converted }, [converted.bytes.buffer]);
  } catch (e) {
    if (e instanceof ConverterRefusal) {
      reply({ id: data.id, error: e.message });
      return;
    }
    // The engine stopped (out of memory, a fault): it cannot be trusted with another file,
    // so this worker ends and the next file gets a fresh one.
    reply({ id: data.id, error: messageOf(e), closing: true });
    scope.close();
  }
};
