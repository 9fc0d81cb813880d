// Container access of the engine, as the page sees it: ZIP packages, compound files
// and XML documents. Every call copies bytes across the bridge once each way; the
// engine's failures arrive as Error with the engine's message.
import {
  loadEngine,
  takeFromEngine,
  textFromEngine,
  textToEngine,
  withEngineBytes,
  type EngineBytes,
  type EngineModule,
} from "./bridge";

interface Failing {
  takeError(): string;
}

interface RawZipPackage extends Failing {
  paths(): string[];
  contains(path: string): boolean;
  readText(path: string): string;
  readBase64(path: string): string;
  readBytes(path: string): EngineBytes;
  put(path: string, text: string): void;
  putBytes(path: string, bytes: EngineBytes): void;
  generate(method: number): EngineBytes;
  delete(): void;
}

/** One storage or stream of a compound file. */
export interface CompoundEntry {
  name: string;
  /** Storages joined with "/", e.g. "ObjectPool/_123/Ole". */
  path: string;
  type: "storage" | "stream";
  size: number;
}

interface RawCompoundFile extends Failing {
  entries(): CompoundEntry[];
  findStream(name: string): EngineBytes | null;
  delete(): void;
}

interface RawXmlDocument {
  hasParserError(): boolean;
  serializeBytes(): EngineBytes;
  countElements(qualifiedName: string): number;
  delete(): void;
}

export interface ContainerExports extends EngineModule {
  ZipPackage: { new (): RawZipPackage; load(bytes: EngineBytes): RawZipPackage };
  CompoundFile: { open(bytes: EngineBytes): RawCompoundFile };
  XmlDocument: { parseBytes(text: EngineBytes): RawXmlDocument };
  escapeXml(text: string): string;
}

async function engine(): Promise<ContainerExports> {
  return (await loadEngine()) as ContainerExports;
}

/** Runs a call whose result is only valid when the handle reports no failure. */
function checked<T>(handle: Failing, call: () => T, discard?: (value: T) => void): T {
  const value = call();
  const error = handle.takeError();
  if (error) {
    discard?.(value);
    throw new Error(error);
  }
  return value;
}

/**
 * Copies `bytes` into the engine and opens them with `open`; the handle is returned only
 * when the engine reports no failure, and the copy is freed either way.
 */
async function openInEngine<T extends Failing & { delete(): void }>(
  bytes: Uint8Array,
  open: (module: ContainerExports, buffer: EngineBytes) => T,
): Promise<[ContainerExports, T]> {
  const module = await engine();
  const raw = withEngineBytes(module, bytes, (buffer) => open(module, buffer));
  return [module, checked(raw, () => raw, (r) => r.delete())];
}

export type ZipMethod = "store" | "deflate";

/**
 * A ZIP package held by the engine. Call dispose() when done: the engine's memory is
 * not garbage-collected.
 */
export class ZipPackage {
  private constructor(
    private readonly module: ContainerExports,
    private raw: RawZipPackage | null,
  ) {}

  /** A new, empty package. */
  static async create(): Promise<ZipPackage> {
    const module = await engine();
    return new ZipPackage(module, new module.ZipPackage());
  }

  /** Reads a ZIP archive; rejects with the engine's message when it is not one. */
  static async load(bytes: Uint8Array): Promise<ZipPackage> {
    const [module, raw] = await openInEngine(bytes, (m, buffer) => m.ZipPackage.load(buffer));
    return new ZipPackage(module, raw);
  }

  private get handle(): RawZipPackage {
    if (!this.raw) throw new Error("ZIP package already disposed");
    return this.raw;
  }

  /** Every entry path as stored, in archive order, folder entries included. */
  paths(): string[] {
    return this.handle.paths();
  }

  /** Whether an entry has exactly this path (case-sensitive, no leading "/"). */
  has(path: string): boolean {
    return this.handle.contains(path);
  }

  /** The entry's bytes decoded as UTF-8, or null when there is no such entry. */
  async readText(path: string): Promise<string | null> {
    if (!this.has(path)) return null;
    const buffer = checked(
      this.handle,
      () => this.handle.readBytes(path),
      (b) => b.delete(),
    );
    return textFromEngine(this.module, buffer);
  }

  /** The entry as standard Base64 with padding, or null when there is no such entry. */
  async readBase64(path: string): Promise<string | null> {
    if (!this.has(path)) return null;
    return checked(this.handle, () => this.handle.readBase64(path));
  }

  /** The entry's bytes, or null when there is no such entry. */
  async readBytes(path: string): Promise<Uint8Array | null> {
    if (!this.has(path)) return null;
    const buffer = checked(
      this.handle,
      () => this.handle.readBytes(path),
      (b) => b.delete(),
    );
    return takeFromEngine(this.module, buffer);
  }

  /** Adds or replaces an entry with the UTF-8 bytes of `text`. */
  put(path: string, text: string): void {
    const buffer = textToEngine(this.module, text);
    try {
      this.handle.putBytes(path, buffer);
    } finally {
      buffer.delete();
    }
  }

  /** Adds or replaces an entry with `bytes`. */
  putBytes(path: string, bytes: Uint8Array): void {
    withEngineBytes(this.module, bytes, (buffer) => this.handle.putBytes(path, buffer));
  }

  /** A complete archive with every entry written with `method`. */
  async generate(method: ZipMethod): Promise<Uint8Array> {
    const buffer = checked(
      this.handle,
      () => this.handle.generate(method === "store" ? 0 : 8),
      (b) => b.delete(),
    );
    return takeFromEngine(this.module, buffer);
  }

  dispose(): void {
    this.raw?.delete();
    this.raw = null;
  }
}

/** A compound file (.doc, .xls, .ppt) held by the engine; dispose() when done. */
export class CompoundFile {
  private constructor(
    private readonly module: ContainerExports,
    private raw: RawCompoundFile | null,
  ) {}

  /** Reads a compound file; rejects with the engine's message when it is not one. */
  static async open(bytes: Uint8Array): Promise<CompoundFile> {
    const [module, raw] = await openInEngine(bytes, (m, buffer) => m.CompoundFile.open(buffer));
    return new CompoundFile(module, raw);
  }

  private get handle(): RawCompoundFile {
    if (!this.raw) throw new Error("compound file already disposed");
    return this.raw;
  }

  /** Every storage and stream in directory order. */
  entries(): CompoundEntry[] {
    return this.handle.entries();
  }

  /**
   * The first stream (directory order) of that name in any storage, compared without
   * regard to case, or null; a name with "/" is a path from the root.
   */
  findStream(name: string): Uint8Array | null {
    const buffer = checked(
      this.handle,
      () => this.handle.findStream(name),
      (b) => b?.delete(),
    );
    return buffer ? takeFromEngine(this.module, buffer) : null;
  }

  dispose(): void {
    this.raw?.delete();
    this.raw = null;
  }
}

/** An XML document parsed by the engine; dispose() when done. */
export class XmlDocument {
  private constructor(
    private readonly module: ContainerExports,
    private raw: RawXmlDocument | null,
  ) {}

  /** Never rejects for malformed text: the document then holds a "parsererror" element. */
  static async parse(text: string): Promise<XmlDocument> {
    const module = await engine();
    const buffer = textToEngine(module, text);
    try {
      return new XmlDocument(module, module.XmlDocument.parseBytes(buffer));
    } finally {
      buffer.delete();
    }
  }

  private get handle(): RawXmlDocument {
    if (!this.raw) throw new Error("XML document already disposed");
    return this.raw;
  }

  hasParserError(): boolean {
    return this.handle.hasParserError();
  }

  serialize(): string {
    return textFromEngine(this.module, this.handle.serializeBytes());
  }

  /** Number of elements with that qualified name as written ("*": every element). */
  countElements(qualifiedName: string): number {
    return this.handle.countElements(qualifiedName);
  }

  dispose(): void {
    this.raw?.delete();
    this.raw = null;
  }
}

/** Escapes &, ", ', < and > as the five predefined entities. */
export async function escapeXml(text: string): Promise<string> {
  return (await engine()).escapeXml(text);
}
