import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DocxHtml, DocxLayout } from "../../src/engine/word";

const engine = vi.hoisted(() => ({
  readLegacyWord: vi.fn(),
  convertDocxToHtml: vi.fn<(bytes: Uint8Array) => Promise<DocxHtml>>(),
  EMPTY_LAYOUT: {
    pageWidthPt: 0,
    margins: [0, 0, 0, 0],
    baseStyle: "",
    header: "",
    footer: "",
    firstHeader: "",
    firstFooter: "",
    evenHeader: "",
    evenFooter: "",
  },
}));
vi.mock("../../src/engine/word", () => engine);

const { loadWordPage, nextPartScale, pageStyle, partialNote } = await import("../../src/word/loadWordPage");

const ZIP = new Uint8Array([0x50, 0x4b, 3, 4]);
const layout = (given: Partial<DocxLayout>): DocxLayout => ({ ...engine.EMPTY_LAYOUT, ...given }) as DocxLayout;

let page: HTMLElement;
let header: HTMLElement;
let footer: HTMLElement;
let style: Record<string, string>;
const frame = () => ({ header, footer, setPageStyle: (s: Record<string, string>) => (style = s) });

beforeEach(() => {
  page = document.createElement("div");
  header = document.createElement("div");
  footer = document.createElement("div");
  style = {};
  document.body.append(header, page, footer);
  vi.resetAllMocks();
});
afterEach(() => {
  vi.restoreAllMocks();
  document.body.replaceChildren();
});

describe("loadWordPage: the page around the body", () => {
  it("takes the document's page width, margins and checked base formatting", () => {
    expect(
      pageStyle(
        layout({
          pageWidthPt: 612,
          margins: [72, 90, 72, 90],
          baseStyle: "font-family:'Calibri';font-size:11pt;position:fixed;color:#1f3864",
        }),
      ),
    ).toEqual({
      fontFamily: "'Calibri'",
      fontSize: "11pt",
      color: "#1f3864",
      maxWidth: "612pt",
      paddingTop: "72pt",
      paddingRight: "90pt",
      paddingBottom: "72pt",
      paddingLeft: "90pt",
    });
    // Nothing known, or nothing sane: the page keeps its own.
    expect(pageStyle(layout({ pageWidthPt: 1e6, margins: [-1, 0, 5, 5] }))).toEqual({});
  });

  it("shows headers and footers read-only under their captions, and clears them for the next file", async () => {
    engine.convertDocxToHtml.mockResolvedValue({
      html: "<p>body</p>",
      messages: [],
      layout: layout({
        header: "<p onclick='x()'>Report <strong>2026</strong></p>",
        firstHeader: "<p>Cover</p>",
        evenHeader: "<p>Even</p>",
        footer: "<p>Page footer</p>",
      }),
    });
    expect(await loadWordPage(ZIP, page, () => true, undefined, frame())).toBe("");
    expect(header.textContent).toBe("首页页眉（只读）Cover页眉（只读）Report 2026偶数页页眉（只读）Even");
    expect(header.innerHTML).toContain("<p>Report <strong>2026</strong></p>");
    expect(footer.textContent).toBe("页脚（只读）Page footer");
    expect(page.innerHTML).toBe("<p>body</p>");

    engine.convertDocxToHtml.mockResolvedValue({ html: "<p>next</p>", messages: [] });
    await loadWordPage(ZIP, page, () => true, undefined, frame());
    expect(header.childNodes).toHaveLength(0);
    expect(footer.childNodes).toHaveLength(0);
    expect(style).toEqual({});
  });

  it("names what could not be shown, and counts the rest", () => {
    expect(partialNote(["Charts are not converted"])).toBe(
      "部分内容未能在页面显示：Charts are not converted",
    );
    expect(partialNote(["a", "b", "c", "d", "e"])).toBe("部分内容未能在页面显示：a；b；c；另有 2 项");
  });
});

describe("loadWordPage: a long table goes on the page in row parts", () => {
  it("sizes each part from what the last one cost, a step at a time and within bounds", () => {
    const cases: [scale: number, spentMs: number, next: number][] = [
      [1, 50, 1], // on budget
      [2, 100, 1],
      [2, 1000, 1], // a very slow frame halves the part, no more
      [1, 25, 2],
      [0.5, 0, 1], // a very fast one doubles it, no more
      [0.5, 1000, 0.5], // never below the smallest part
      [2, 10, 2], // nor above the largest
    ];
    for (const [scale, spentMs, next] of cases) {
      expect(nextPartScale(scale, spentMs), `${scale} after ${spentMs} ms`).toBeCloseTo(next);
    }
  });

  it("shows the table's columns, head and first rows at once, then the rest in order, all of it checked", async () => {
    const rows = Array.from({ length: 2000 }, (_, i) => `<tr><td>r${i}</td><td>x</td></tr>`).join("");
    // In pieces as the engine cuts it, each parsed and checked on its way to the page.
    const start =
      '<table style="width:288pt;table-layout:fixed"><colgroup><col style="width:50%"><col style="width:50%"></colgroup>';
    const pieces = [
      "<p>before</p>",
      `${start}<thead><tr><th>h</th></tr></thead><tbody>${rows}</tbody></table>`,
      "<p onclick='x()'>after</p>",
    ];
    engine.convertDocxToHtml.mockResolvedValue({ html: pieces.join(""), pieces, messages: [] });
    let frameCallback: FrameRequestCallback | undefined;
    vi.spyOn(window, "requestAnimationFrame").mockImplementation((cb) => ((frameCallback = cb), 1));
    let firstScreen = "";
    const done = loadWordPage(ZIP, page, () => true, () => {
      firstScreen = page.innerHTML;
    });
    await vi.waitFor(() => expect(firstScreen).not.toBe(""));
    const shownRows = (firstScreen.match(/<tr>/g) ?? []).length;
    const opening = `<p>before</p>${start}<thead><tr><th>h</th></tr></thead><tbody><tr><td>r0</td>`;
    expect(firstScreen.slice(0, opening.length)).toBe(opening);
    expect(shownRows).toBeGreaterThan(1);
    expect(shownRows).toBeLessThan(200);
    // Each painted frame adds a part, until all of it is on.
    let frames = 0;
    while (!page.innerHTML.endsWith("<p>after</p>") && frames < 100) {
      await vi.waitFor(() => expect(frameCallback).toBeDefined());
      const callback = frameCallback!;
      frameCallback = undefined;
      callback(0);
      frames++;
      await new Promise((r) => setTimeout(r, 0));
    }
    await done;
    expect(frames).toBeGreaterThan(1);
    const cells = Array.from(page.querySelectorAll("tbody td:first-child"), (td) => td.textContent);
    expect(cells).toEqual(Array.from({ length: 2000 }, (_, i) => `r${i}`));
    expect(page.querySelectorAll("table")).toHaveLength(1);
  }, 60_000); // thousands of rows through many frames: slow on a busy machine

  it("joins a table cut between its rows into one, whether it went on whole or in row parts", async () => {
    const rows = (from: number, to: number) =>
      Array.from({ length: to - from }, (_, i) => `<tr><td>r${from + i}</td></tr>`).join("");
    vi.spyOn(window, "requestAnimationFrame").mockImplementation((cb) => (setTimeout(() => cb(0), 0), 1));
    for (const firstRows of [5, 300]) {
      // As the engine cuts it: the first piece ends inside the table, the next ones go on
      // with its rows, the last one also closes it and holds what follows.
      const pieces = [
        `<p>before</p><table><thead><tr><th>h</th></tr></thead><tbody>${rows(0, firstRows)}`,
        rows(firstRows, 400),
        `${rows(400, 450)}</tbody></table><table><tbody><tr><td onclick="x()">next</td></tr></tbody></table><p>after</p>`,
      ];
      engine.convertDocxToHtml.mockResolvedValue({
        html: pieces.join(""),
        pieces,
        continuesTable: [false, true, true],
        messages: [],
      });
      await loadWordPage(ZIP, page, () => true);
      expect(page.querySelectorAll("table")).toHaveLength(2);
      const cells = Array.from(page.querySelectorAll("table:first-of-type tbody td"), (td) => td.textContent);
      expect(cells).toEqual(Array.from({ length: 450 }, (_, i) => `r${i}`));
      expect(page.innerHTML).toMatch(/<\/tr><\/tbody><\/table><table><tbody><tr><td>next<\/td><\/tr><\/tbody><\/table><p>after<\/p>$/);
    }
  }, 60_000);
});
