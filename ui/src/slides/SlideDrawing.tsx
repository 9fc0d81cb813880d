import { useEffect, useState } from "preact/hooks";

/**
 * A slide's SVG drawing shown as an image: an image cannot run script or fetch anything,
 * whatever the markup holds. A drawing of "" shows a blank area of the slide's shape.
 */
export function SlideDrawing({ svg, W, H }: { svg: string; W: number; H: number }) {
  const [url, setUrl] = useState("");
  useEffect(() => {
    if (svg === "") {
      setUrl("");
      return;
    }
    const address = URL.createObjectURL(new Blob([svg], { type: "image/svg+xml" }));
    setUrl(address);
    return () => URL.revokeObjectURL(address);
  }, [svg]);

  if (url === "") {
    return <div class="ov-slide-blank" style={{ width: "100%", aspectRatio: `${W} / ${H}` }} />;
  }
  return (
    <img
      class="ov-slide-drawing"
      src={url}
      alt=""
      draggable={false}
      style={{ display: "block", width: "100%", height: "auto" }}
    />
  );
}
