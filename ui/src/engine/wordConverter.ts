// The page's side of the converter worker: one worker for the page, started on first use,
// answering each file by its number. Where no worker can run (no Worker, the script or the
// engine failed to load in it), callers get undefined and convert on the page's engine.
import type { ConvertedWord } from "./wordConvert";

export interface ConverterRequest {
  id: number;
  bytes: Uint8Array;
}

export type ConverterReply =
  | { id: number; converted: ConvertedWord; error?: undefined; unavailable?: undefined }
  | { id: number; error: string; closing?: boolean; converted?: undefined; unavailable?: undefined }
  | { id: number; unavailable: string; converted?: undefined; error?: undefined };

interface Waiting {
  resolve(converted: ConvertedWord | undefined): void;
  reject(error: Error): void;
}

let worker: Worker | undefined;
let unusable = false;
let nextId = 1;
const waiting = new Map<number, Waiting>();

function giveUp(): void {
  unusable = true;
  worker?.terminate();
  worker = undefined;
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
    if (data.closing) worker = undefined;
    pending?.reject(new Error(data.error));
  } else {
    pending?.resolve(data.converted);
  }
}

function converterWorker(): Worker | undefined {
  if (worker || unusable) return worker;
  if (typeof Worker !== "function") {
    unusable = true;
    return undefined;
  }
  try {
    worker = new Worker(new URL("./wordConvert.worker.ts", import.meta.url), { type: "module" });
  } catch (e) {
    console.warn("the converter worker did not start:", e);
    unusable = true;
    return undefined;
  }
  worker.onmessage = settle;
  // The script did not load (or threw before answering): the page converts itself.
  worker.onerror = (event) => {
    event.preventDefault();
    console.warn("the converter worker failed:", event.message);
    giveUp();
  };
  return worker;
}

/**
 * The converter's answer from the worker (`bytes` is copied there; the caller keeps its
 * own), or undefined where the worker is not available. Rejects with the converter's
 * message.
 */
export function convertOffThread(bytes: Uint8Array): Promise<ConvertedWord | undefined> {
  const target = converterWorker();
  if (!target) return Promise.resolve(undefined);
  const id = nextId++;
  return new Promise((resolve, reject) => {
    waiting.set(id, { resolve, reject });
    target.postMessage({ id, bytes } satisfies ConverterRequest);
  });
}
