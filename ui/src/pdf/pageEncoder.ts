// Client of the page image encoding worker: one worker per view, requests answered in any order.

interface EncodeReply {
  id: number;
  blob?: Blob;
  error?: string;
}

export class PageEncoder {
  private readonly worker = new Worker(new URL("./pageEncoder.worker.ts", import.meta.url), {
    type: "module",
  });
  private readonly waiting = new Map<number, (reply: EncodeReply) => void>();
  private nextId = 1;

  constructor() {
    this.worker.onmessage = (event: MessageEvent<EncodeReply>) => {
      const settle = this.waiting.get(event.data.id);
      this.waiting.delete(event.data.id);
      settle?.(event.data);
    };
  }

  /** Lossless compact encoding of the image, which is handed over and closed there. */
  encode(image: ImageBitmap): Promise<Blob> {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, (reply) =>
        reply.blob ? resolve(reply.blob) : reject(new Error(reply.error ?? "encoding failed")),
      );
      this.worker.postMessage({ id, image }, [image]);
    });
  }

  get pending(): number {
    return this.waiting.size;
  }

  dispose(): void {
    this.worker.terminate();
    for (const settle of this.waiting.values()) settle({ id: 0, error: "encoder closed" });
    this.waiting.clear();
  }
}
