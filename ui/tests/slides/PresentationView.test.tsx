import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { OpenedPresentation } from "../../src/engine/slides";

const engine = vi.hoisted(() => ({
  openPresentation: vi.fn<(bytes: Uint8Array) => Promise<OpenedPresentation>>(),
  replaceSlideTexts: vi.fn<(bytes: Uint8Array, runs: string[][]) => Promise<Uint8Array>>(),
}));
const saveFile = vi.hoisted(() => vi.fn<(name: string, bytes: Uint8Array) => void>());
vi.mock("../../src/engine/slides", () => engine);
vi.mock("../../src/shell/save", () => ({ saveFile }));

const { PresentationView } = await import("../../src/slides/PresentationView");

function presentation(runs: string[][], legacy = false) {
  return {
    W: 12192000,
    H: 6858000,
    legacy,
    runs,
    bgColors: runs.map(() => "#FFFFFF"),
    drawing: vi.fn((i: number) => `<svg xmlns="http://www.w3.org/2000/svg"><text>${i}</text></svg>`),
    drawingElement: vi.fn((i: number) => {
      const svg = document.createElementNS("http://www.w3.org/2000/svg", "svg");
      svg.textContent = String(i);
      return svg;
    }),
    close: vi.fn(),
  };
}

let root: HTMLElement;
const buffer = new Uint8Array([0x50, 0x4b, 3, 4]);

async function open(name = "deck.pptx") {
  await act(async () => {
    render(<PresentationView file={{ name, ext: "pptx", buffer }} />, root);
  });
  await act(async () => {});
}

const q = (selector: string) => root.querySelector(selector);
const text = (selector: string) => q(selector)?.textContent ?? "";
const fields = () => Array.from(root.querySelectorAll("textarea"));
const saveButton = () => root.querySelector("button") as HTMLButtonElement;
const buttonTitled = (title: string) => q(`button[title="${title}"]`) as HTMLButtonElement;
const heading = () => (q(".ov-slide-texts")?.firstElementChild?.textContent ?? "");
const click = (el: Element, init: MouseEventInit = {}) =>
  act(async () => {
    el.dispatchEvent(new MouseEvent("click", { bubbles: true, ...init }));
  });

beforeEach(() => {
  root = document.createElement("div");
  document.body.appendChild(root);
  engine.openPresentation.mockReset();
  engine.replaceSlideTexts.mockReset();
  saveFile.mockReset();
});

afterEach(() => {
  render(null, root);
  root.remove();
});

describe("a package", () => {
  it("navigates within the slides and lists the current slide's texts", async () => {
    engine.openPresentation.mockResolvedValue(presentation([["Title", "Body"], [], ["Last"]]));
    await open();
    expect(engine.openPresentation).toHaveBeenCalledWith(buffer);
    expect(text(".ov-slide-counter")).toBe("1 / 3");
    expect(heading()).toBe("文本替换（第 1 页 · 共 2 段）");
    expect(fields().map((f) => f.value)).toEqual(["Title", "Body"]);

    await click(buttonTitled("上一页"));
    expect(text(".ov-slide-counter")).toBe("1 / 3");
    await click(buttonTitled("下一页"));
    expect(heading()).toBe("文本替换（第 2 页 · 共 0 段）");
    expect(text(".ov-slide-texts")).toContain("本页无文本（仅图片）");
    await click(buttonTitled("下一页"));
    await click(buttonTitled("下一页"));
    expect(text(".ov-slide-counter")).toBe("3 / 3");
    expect(fields().map((f) => f.value)).toEqual(["Last"]);
  });

  it("saves every slide's texts with the edit, then starts the next save from the saved package", async () => {
    engine.openPresentation.mockResolvedValue(presentation([["Title", "Body"], ["Other"]]));
    const first = new Uint8Array([1]);
    const second = new Uint8Array([2]);
    let finish: (bytes: Uint8Array) => void = () => {};
    engine.replaceSlideTexts.mockImplementationOnce(
      () => new Promise((resolve) => (finish = resolve)),
    );
    engine.replaceSlideTexts.mockResolvedValueOnce(second);
    await open("报告.pptx");

    await act(async () => {
      const field = fields()[1]!;
      field.value = "新的 <正文> & more";
      field.dispatchEvent(new Event("input", { bubbles: true }));
    });
    await click(saveButton());
    expect(saveButton().disabled).toBe(true);
    expect(saveButton().textContent).toContain("保存中…");
    expect(engine.replaceSlideTexts).toHaveBeenCalledWith(buffer, [
      ["Title", "新的 <正文> & more"],
      ["Other"],
    ]);
    await act(async () => finish(first));
    expect(saveFile).toHaveBeenCalledWith("报告.pptx", first);
    expect(saveButton().disabled).toBe(false);
    expect(saveButton().textContent).toContain("保存文本修改");

    await click(saveButton());
    expect(engine.replaceSlideTexts.mock.calls[1]![0]).toBe(first);
    expect(saveFile).toHaveBeenLastCalledWith("报告.pptx", second);
  });

  it("a failed save delivers nothing and frees the button", async () => {
    engine.openPresentation.mockResolvedValue(presentation([["A"]]));
    engine.replaceSlideTexts.mockRejectedValue(new Error("broken part"));
    await open();
    await click(saveButton());
    await act(async () => {});
    expect(saveFile).not.toHaveBeenCalled();
    expect(saveButton().disabled).toBe(false);
  });

  it("an empty deck counts 1 / 0 and says the page has no text", async () => {
    engine.openPresentation.mockResolvedValue(presentation([]));
    await open();
    await click(buttonTitled("下一页"));
    expect(text(".ov-slide-counter")).toBe("1 / 0");
    expect(heading()).toBe("文本替换（第 1 页 · 共 0 段）");
    expect(text(".ov-slide-texts")).toContain("本页无文本（仅图片）");
    expect(q(".ov-slide-drawing")).toBeNull();
  });

  it("lets the presentation go when the view goes, even if the load ends afterwards", async () => {
    const deck = presentation([["A"]]);
    let finish: (p: OpenedPresentation) => void = () => {};
    engine.openPresentation.mockReturnValue(new Promise((resolve) => (finish = resolve)));
    await open();
    expect(text(".ov-slide-stage")).toContain("正在解析演示文稿…");
    render(null, root);
    await act(async () => finish(deck));
    expect(deck.close).toHaveBeenCalled();
  });
});

describe("legacy and failed files", () => {
  it("a legacy deck shows its notice and cannot be saved", async () => {
    engine.openPresentation.mockResolvedValue(presentation([[], []], true));
    await open("old.ppt");
    expect(saveButton().disabled).toBe(true);
    expect(saveButton().title).toBe(".ppt 旧格式仅支持预览，不支持写回保存");
    expect(root.textContent).toContain(".ppt 旧版格式：只读预览（版式尽量还原）");
    expect(text(".ov-slide-counter")).toBe("1 / 2");
  });

  it("a failed load shows one blank slide holding the message, with no save", async () => {
    engine.openPresentation.mockRejectedValue(new Error("缺少 PowerPoint Document 流"));
    await open("renamed.pptx");
    expect(fields().map((f) => f.value)).toEqual(["解析失败：缺少 PowerPoint Document 流"]);
    expect(text(".ov-slide-counter")).toBe("1 / 1");
    expect(q(".ov-slide-blank")).not.toBeNull();
    expect(saveButton().disabled).toBe(true);
    await click(saveButton());
    expect(engine.replaceSlideTexts).not.toHaveBeenCalled();
    expect(root.textContent).toContain("查看+改字保排版（纯前端，不改布局）");
  });
});

describe("notes", () => {
  it("pins a note from the toolbar mid-slide, 15 % down, on the current slide only", async () => {
    engine.openPresentation.mockResolvedValue(presentation([["A"], ["B"]]));
    await open();
    await click(buttonTitled("批注"), { clientX: 40, clientY: 30 });
    const input = document.querySelector(".ov-note-popup input") as HTMLInputElement;
    expect(input.placeholder).toBe("批注内容（会话内显示）");
    await act(async () => {
      input.value = "  看这里  ";
      input.dispatchEvent(new Event("input", { bubbles: true }));
    });
    await act(async () => {
      input.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
    });
    expect(document.querySelector(".ov-note-popup")).toBeNull();
    const pill = q(".ov-slide-note") as HTMLElement;
    expect(pill.textContent).toBe("看这里");
    expect(pill.style.left).toBe("50%");
    expect(pill.style.top).toBe("15%");
    await click(buttonTitled("下一页"));
    expect(q(".ov-slide-note")).toBeNull();
  });

  it("a press on the stage places the popup there; a second press moves it and its point", async () => {
    engine.openPresentation.mockResolvedValue(presentation([["A"]]));
    await open();
    const stage = q(".ov-slide-stage") as HTMLElement;
    stage.getBoundingClientRect = () =>
      ({ left: 100, top: 50, width: 800, height: 450 }) as DOMRect;
    await click(stage, { clientX: 300, clientY: 95 });
    await click(stage, { clientX: 500, clientY: 275 });
    const input = document.querySelector(".ov-note-popup input") as HTMLInputElement;
    await act(async () => {
      input.value = "note";
      input.dispatchEvent(new Event("input", { bubbles: true }));
    });
    await click(Array.from(document.querySelectorAll(".ov-note-popup button"))[0]!);
    const pill = q(".ov-slide-note") as HTMLElement;
    expect(pill.style.left).toBe("50%");
    expect(pill.style.top).toBe("50%");
  });
});
