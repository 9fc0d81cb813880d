// Encodes page images to PNG off the interface thread.
/// <reference lib="webworker" />

interface EncodeRequest {
  id: number;
  image: ImageBitmap;
}

const scope = self as unknown as DedicatedWorkerGlobalScope;

scope.onmessage = async (event: MessageEvent<EncodeRequest>) => {
  const { id, image } = event.data;
  try {
    const surface = new OffscreenCanvas(image.width, image.height);
    surface.getContext("2d")!.drawImage(image, 0, 0);
    image.close();
    const blob = await surface.convertToBlob({ type: "image/png" });
    scope.postMessage({ id, blob });
  } catch (error) {
    image.close();
    scope.postMessage({ id, error: String(error) });
  }
};
