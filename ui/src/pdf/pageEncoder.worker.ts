// Encodes page images off the interface thread into a compact, lossless form: WebP at
// full quality where this engine writes it losslessly (checked once, on the first page),
// PNG otherwise. For text pages WebP is several times smaller.
/// <reference lib="webworker" />

interface EncodeRequest {
  id: number;
  image: ImageBitmap;
}

const scope = self as unknown as DedicatedWorkerGlobalScope;
let webpIsLossless: boolean | undefined;

function pixelsOf(source: CanvasImageSource & { width: number; height: number }) {
  const surface = new OffscreenCanvas(source.width, source.height);
  const ctx = surface.getContext("2d")!;
  ctx.drawImage(source, 0, 0);
  return ctx.getImageData(0, 0, source.width, source.height).data;
}

async function decodesExactly(blob: Blob, surface: OffscreenCanvas): Promise<boolean> {
  if (blob.type !== "image/webp") return false;
  const decoded = await createImageBitmap(blob);
  const original = pixelsOf(surface);
  const roundTrip = pixelsOf(decoded);
  decoded.close();
  return original.length === roundTrip.length && original.every((v, i) => v === roundTrip[i]);
}

async function encode(image: ImageBitmap): Promise<Blob> {
  const surface = new OffscreenCanvas(image.width, image.height);
  surface.getContext("2d")!.drawImage(image, 0, 0);
  if (webpIsLossless !== false) {
    const webp = await surface.convertToBlob({ type: "image/webp", quality: 1 });
    webpIsLossless ??= await decodesExactly(webp, surface);
    if (webpIsLossless) return webp;
  }
  return surface.convertToBlob({ type: "image/png" });
}

scope.onmessage = async (event: MessageEvent<EncodeRequest>) => {
  const { id, image } = event.data;
  try {
    const blob = await encode(image);
    scope.postMessage({ id, blob });
  } catch (error) {
    scope.postMessage({ id, error: String(error) });
  } finally {
    image.close();
  }
};
