import { describe, expect, it } from "vitest";
import { drawingElement } from "../../src/engine/slide-svg";

const svg = (body: string) => `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">${body}</svg>`;
const blobs = (n: number) => (n === 3 ? "blob:http://page/picture-3" : undefined);
const made = (body: string) => drawingElement(svg(body), blobs)!;

describe("slide drawings as page elements", () => {
  it("points shared pictures at the page's blob URLs and drops pictures it was not given", () => {
    const el = made(
      '<image data-picture="3" width="5" height="5"/><image data-picture="4"/>' +
        '<image data-picture="x3"/><rect data-picture="3" width="1" height="1"/>',
    );
    const images = el.querySelectorAll("image");
    expect(images).toHaveLength(1);
    expect(images[0]!.getAttribute("href")).toBe("blob:http://page/picture-3");
    expect(images[0]!.hasAttribute("data-picture")).toBe(false);
    expect(el.querySelector("rect")).toBeNull();
  });

  it("keeps references within the drawing under ids of its own, and nothing that leaves it", () => {
    const el = made(
      '<defs><clipPath id="c0"><path d="M0 0H5V5Z"/></clipPath></defs>' +
        '<g clip-path="url(#c0)" onclick="alert(1)" style="fill:url(https://x.invalid/a)">' +
        '<rect fill="url(https://x.invalid/b)" stroke="#000" width="1" height="1"/>' +
        '<image href="https://x.invalid/c.png"/><image href="data:image/png;base64,AAAA"/></g>' +
        '<foreignObject><div xmlns="http://www.w3.org/1999/xhtml">x</div></foreignObject>' +
        '<a href="https://x.invalid"><text>link</text></a><text>kept</text><script>alert(2)</script>',
    );
    const clip = el.querySelector("clipPath")!;
    const group = el.querySelector("g")!;
    expect(clip.id).toMatch(/^ov-s\d+-c0$/);
    expect(group.getAttribute("clip-path")).toBe(`url(#${clip.id})`);
    expect([...group.attributes].map((a) => a.name)).toEqual(["clip-path"]);
    const rect = el.querySelector("rect")!;
    expect([rect.hasAttribute("fill"), rect.getAttribute("stroke")]).toEqual([false, "#000"]);
    expect([...el.querySelectorAll("image")].map((i) => i.hasAttribute("href"))).toEqual([false, false]);
    expect(el.querySelector("script, foreignObject, a")).toBeNull();
    expect(el.textContent).toBe("kept");
    // Each drawing's ids are its own.
    expect(made('<clipPath id="c0"/>').querySelector("clipPath")!.id).not.toBe(clip.id);
  });

  it("makes no element of markup that is no SVG drawing", () => {
    for (const markup of ["", "<svg", "<p>text</p>", "<math><mi>x</mi></math>", "plain text"]) {
      expect(drawingElement(markup, blobs), markup).toBeNull();
    }
  });
});
