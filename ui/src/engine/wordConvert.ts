// The engine's Word converter called on whichever engine instance runs it: the page's own
// or the converter worker's. Kept free of the page's DOM so that the worker can load it.
import { withEngineBytes, type EngineBytes, type EngineModule } from "./bridge";

/** The converter's answer before the page cuts it into pieces. */
export interface ConvertedWord {
  /** The fragment as UTF-8. */
  bytes: Uint8Array;
  messages: string[];
  /** The page's layout as JSON; absent where none is known. */
  layout?: string;
  /** Byte offsets in `bytes` after whole top-level blocks. */
  blockEnds: number[];
  /** Byte offsets in `bytes` between body rows of a top-level table. */
  rowEnds: number[];
}

type ConverterResult =
  | {
      bytes: Uint8Array;
      messages?: string[];
      layout?: string;
      blockEnds?: number[];
      rowEnds?: number[];
      error?: undefined;
    }
  | { bytes?: undefined; error: string };

interface ConverterExports extends EngineModule {
  wordToHtml(bytes: EngineBytes): ConverterResult;
}

/** A document the converter refused, with its message (the engine itself is fine). */
export class ConverterRefusal extends Error {}

/** Runs the converter on `module`; throws the converter's message as a ConverterRefusal. */
export function convertInEngine(module: EngineModule, bytes: Uint8Array): ConvertedWord {
  const engine = module as ConverterExports;
  const result = withEngineBytes(engine, bytes, (b) => engine.wordToHtml(b));
  if (result.error !== undefined) throw new ConverterRefusal(result.error);
  return {
    bytes: result.bytes,
    messages: result.messages ?? [],
    layout: result.layout,
    blockEnds: result.blockEnds ?? [],
    rowEnds: result.rowEnds ?? [],
  };
}
