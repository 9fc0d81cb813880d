import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { NotePopup, type NotePopupProps } from "../../src/shell/NotePopup";
import { notePopupPosition } from "../../src/shell/placement";

describe("notePopupPosition", () => {
  it.each([
    ["in the middle of the window", 500, 300, 1200, 800, { left: 500, top: 300 }],
    ["10 px from the right edge", 1190, 300, 1200, 800, { left: 860, top: 300 }],
    ["near the bottom", 500, 790, 1200, 800, { left: 500, top: 740 }],
    ["in a window smaller than the popup", 100, 30, 300, 50, { left: -40, top: -10 }],
  ])("a press %s", (_where, x, y, width, height, expected) => {
    expect(notePopupPosition(x, y, width, height)).toEqual(expected);
  });
});

describe("NotePopup", () => {
  let host: HTMLDivElement;
  let onOk: ReturnType<typeof vi.fn<(text: string) => void>>;
  let onCancel: ReturnType<typeof vi.fn<() => void>>;

  const show = (props: Partial<NotePopupProps> = {}) =>
    act(() => {
      render(
        <NotePopup
          x={100}
          y={50}
          placeholder="批注内容（Enter 确定）"
          onOk={onOk}
          onCancel={onCancel}
          {...props}
        />,
        host,
      );
    });
  const box = () => host.querySelector<HTMLDivElement>(".ov-note-popup")!;
  const field = () => host.querySelector("input")!;
  const button = (caption: string) =>
    [...host.querySelectorAll("button")].find((b) => b.textContent === caption)!;
  const type = (text: string) =>
    act(() => {
      field().value = text;
      field().dispatchEvent(new Event("input", { bubbles: true }));
    });
  const press = (key: string, init: KeyboardEventInit = {}) =>
    act(() => {
      field().dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, ...init }));
    });

  beforeEach(() => {
    host = document.createElement("div");
    document.body.appendChild(host);
    onOk = vi.fn();
    onCancel = vi.fn();
  });
  afterEach(() => {
    render(null, host);
    host.remove();
  });

  it("is fixed above the views at the clamped point and takes the focus", () => {
    show({ x: window.innerWidth - 10, y: 20 });
    expect(box().style.position).toBe("fixed");
    expect(box().style.zIndex).toBe("1000");
    expect(box().style.left).toBe(`${window.innerWidth - 340}px`);
    expect(box().style.top).toBe("20px");
    expect(field().placeholder).toBe("批注内容（Enter 确定）");
    expect(document.activeElement).toBe(field());
  });

  it("moves with x and y, keeps its text and does not take the focus again", () => {
    show();
    type("draft");
    const elsewhere = document.createElement("button");
    document.body.appendChild(elsewhere);
    elsewhere.focus();
    show({ x: 200, y: 120 });
    expect(box().style.left).toBe("200px");
    expect(box().style.top).toBe("120px");
    expect(field().value).toBe("draft");
    expect(document.activeElement).toBe(elsewhere);
    elsewhere.remove();
  });

  it("Enter and 确定 confirm the trimmed text", () => {
    show();
    type("\u3000 note text \t");
    press("Enter");
    act(() => button("确定").click());
    expect(onOk.mock.calls).toEqual([["note text"], ["note text"]]);
  });

  it("blank text cannot be confirmed", () => {
    show();
    type(" \u00a0\u3000 ");
    press("Enter");
    act(() => button("确定").click());
    expect(onOk).not.toHaveBeenCalled();
    expect(box()).not.toBeNull();
  });

  it("Enter that commits an input-method candidate does not confirm", () => {
    show();
    type("批注");
    press("Enter", { isComposing: true });
    expect(onOk).not.toHaveBeenCalled();
  });

  it("Escape and 取消 cancel, even with text typed", () => {
    show();
    type("keep?");
    press("Escape");
    act(() => button("取消").click());
    expect(onCancel).toHaveBeenCalledTimes(2);
    expect(onOk).not.toHaveBeenCalled();
  });
});
