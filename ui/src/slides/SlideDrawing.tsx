import { useLayoutEffect, useRef } from "preact/hooks";

/**
 * A slide's drawing put into the page as it is: the wrapper made it from the engine's
 * markup keeping only drawing elements, and its pictures are the deck's own blob URLs.
 * No drawing shows a blank area of the slide's shape.
 */
export function SlideDrawing({ svg, W, H }: { svg: SVGSVGElement | null; W: number; H: number }) {
  const holder = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const el = holder.current;
    if (!el || !svg) return;
    svg.classList.add("ov-slide-drawing");
    svg.style.display = "block";
    svg.style.width = "100%";
    svg.style.height = "auto";
    el.replaceChildren(svg);
    return () => el.replaceChildren();
  }, [svg]);

  if (!svg) {
    return <div class="ov-slide-blank" style={{ width: "100%", aspectRatio: `${W} / ${H}` }} />;
  }
  return <div ref={holder} style={{ width: "100%" }} />;
}
