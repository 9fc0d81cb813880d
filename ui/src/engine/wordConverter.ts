// The page's side of the converter worker: one worker for the page, started once the page's
// engine is ready (or on first use), handed the engine the page compiled and answering each
// file by its number. Where no worker can run (no Worker, the script or the engine failed to
// load in it), callers get undefined and convert on the page's engine.
import { compileEngine } from "./bridge";
import type { ConvertedWord } from "./wordConvert";

/** A file to convert, or (first) the page's compiled engine for the worker to instantiate. */
export type ConverterRequest = { id: number; bytes: Uint8Array } | { engine: WebAssembly.Module };

export type ConverterReply =
  | { id: number; converted: ConvertedWord; error?: undefined; unavailable?: undefined }
  | { id: number; error: string; closing?: boolean; converted?: undefined; unavailable?: undefined }
  | { id: number; unavailable: string; converted?: undefined; error?: undefined };

interface Waiting {
  resolve(converted: ConvertedWord | undefined): void;
  reject(error: Error): void;
}

let worker: Worker | undefined;
let starting: Promise<Worker | undefined> | undefined;
let unusable = false;
let nextId = 1;
const waiting = new Map<number, Waiting>();

function giveUp(): void {
  unusable = true;
  worker?.terminate();
  worker = starting = undefined;
  for (const pending of waiting.values()) pending.resolve(undefined);
  waiting.clear();
}

function settle({ data }: MessageEvent<ConverterReply>): void {
  const pending = waiting.get(data.id);
  waiting.delete(data.id);
  if (data.unavailable !== undefined) {
    console.warn("the converter worker has no engine:", data.unavailable);
    giveUp();
    pending?.resolve(undefined);
  } else if (data.error !== undefined) {
    if (data.closing) worker = starting = undefined;
    pending?.reject(new Error(data.error));
  } else {
    pending?.resolve(data.converted);
  }
}

async function startWorker(): Promise<Worker | undefined> {
  if (typeof Worker !== "function") {
    unusable = true;
    return undefined;
  }
  // Compiled once for the page and its worker; where that fails, the worker loads its own.
  const compiled = await compileEngine().catch(() => undefined);
  if (unusable) return undefined;
  let started: Worker;
  try {
    started = new Worker(new URL("./wordConvert.worker.ts", import.meta.url), { type: "module" });
  } catch (e) {
    console.warn("the converter worker did not start:", e);
    unusable = true;
    return undefined;
  }
  started.onmessage = settle;
  // The script did not load (or threw before answering): the page converts itself.
  started.onerror = (event) => {
    event.preventDefault();
    console.warn("the converter worker failed:", event.message);
    giveUp();
  };
  if (compiled) {
    try {
      started.postMessage({ engine: compiled } satisfies ConverterRequest);
    } catch (e) {
      // A browser that cannot pass a compiled module to a worker: it compiles its own.
      console.warn("the converter worker was not handed the engine:", e);
    }
  }
  worker = started;
  return started;
}

/**
 * Starts the converter's worker ahead of the first file (once; again after a worker that
 * closed), so that its engine is ready when a file comes.
 */
export function prepareConverter(): Promise<Worker | undefined> {
  if (unusable) return Promise.resolve(undefined);
  starting ??= startWorker();
  return starting;
}

/**
 * The converter's answer from the worker (`bytes` is copied there; the caller keeps its
 * own), or undefined where the worker is not available. Rejects with the converter's
 * message.
 */
export async function convertOffThread(bytes: Uint8Array): Promise<ConvertedWord | undefined> {
  const target = await prepareConverter();
  if (!target) return undefined;
  const id = nextId++;
  return new Promise((resolve, reject) => {
    waiting.set(id, { resolve, reject });
    target.postMessage({ id, bytes } satisfies ConverterRequest);
  });
}
