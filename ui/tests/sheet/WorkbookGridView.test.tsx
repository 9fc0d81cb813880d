import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type {
  CellEdit,
  CellValue,
  FormattedWorkbook,
  WorkbookSheet,
} from "../../src/engine/sheet";
import { formulaListOf, type CellStyleView, type SheetLayout } from "../../src/engine/sheetView";

const codec = vi.hoisted(() => ({
  readFormattedWorkbook: vi.fn<(bytes: Uint8Array) => Promise<FormattedWorkbook>>(),
  saveWorkbookEdits: vi.fn<(original: Uint8Array, edits: CellEdit[]) => Uint8Array>(),
}));
const saveFile = vi.hoisted(() => vi.fn<(name: string, bytes: Uint8Array) => void>());
vi.mock("../../src/engine/sheet", async (actual) => ({
  ...(await actual<typeof import("../../src/engine/sheet")>()),
  ...codec,
}));
vi.mock("../../src/shell/save", () => ({ saveFile }));

const { WorkbookGridView } = await import("../../src/sheet/WorkbookGridView");

const layout = (more: Partial<SheetLayout> = {}): SheetLayout => ({
  merges: [],
  cols: [],
  rows: [],
  defaultColWidth: 0,
  defaultRowHeight: 0,
  frozen: null,
  ...more,
});

function sheet(
  name: string,
  rows: CellValue[][],
  more: Partial<WorkbookSheet> = {},
): WorkbookSheet {
  return {
    name,
    firstRow: rows.length ? 0 : -1,
    firstCol: rows.length ? 0 : -1,
    rows,
    layout: layout(),
    ...more,
  };
}

// Formats as tags, so that the tests see which code each cell went through.
const formatter = {
  number: (code: string, value: number) => ({ text: code === "General" ? String(value) : `${code}|${value}` }),
  text: (code: string, text: string) => ({ text: `${code}|${text}`, color: "#FF0000" }),
};

function book(
  sheets: WorkbookSheet[],
  styles: CellStyleView[] = [],
  saveNotes: string[] = [],
): FormattedWorkbook {
  return {
    sheets,
    layout: { date1904: false, styles: [{ size: 11, font: "Calibri" }, ...styles], sheets: [] },
    formatter,
    saveNotes,
  };
}

let root: HTMLElement;
const buffer = new Uint8Array([1, 2, 3]);

/** Lets the view draw what it has read: drawing follows reading in a task of its own. */
const drawn = async () => {
  for (let i = 0; i < 3; i++) {
    await act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));
  }
};

async function open(name = "book.xlsx") {
  await act(async () => {
    render(<WorkbookGridView file={{ name, ext: "xlsx", buffer }} />, root);
  });
  await drawn();
}

const buttons = () => Array.from(root.querySelectorAll("button"));
const saveButton = () => buttons()[0];
const cell = (row: number, col: number) =>
  root.querySelector<HTMLElement>(`.ov-sheet-cell[data-row="${row}"][data-col="${col}"]`);
const cellTexts = () =>
  Array.from(root.querySelectorAll<HTMLElement>(".ov-sheet-cell")).map(
    (c) => `${c.dataset.row},${c.dataset.col}:${c.textContent}`,
  );
const texts = (selector: string) =>
  Array.from(root.querySelectorAll(selector)).map((e) => e.textContent);
const formulaLine = () => root.querySelector<HTMLInputElement>('input[aria-label="公式"]')!;

async function editCell(row: number, col: number, text: string, key = "Enter") {
  await act(async () => {
    cell(row, col)!.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    cell(row, col)!.dispatchEvent(new MouseEvent("dblclick", { bubbles: true }));
  });
  const field = root.querySelector<HTMLTextAreaElement>(".ov-sheet-editor")!;
  const before = field.value;
  await act(async () => {
    field.value = text;
    field.dispatchEvent(new Event("input", { bubbles: true }));
  });
  await act(async () => {
    field.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true }));
  });
  return before;
}

beforeEach(() => {
  root = document.createElement("div");
  document.body.appendChild(root);
  codec.readFormattedWorkbook.mockReset();
  codec.saveWorkbookEdits.mockReset();
  saveFile.mockReset();
});

afterEach(() => {
  render(null, root);
  root.remove();
});

describe("reading", () => {
  it("shows 解析中… until the workbook is read, from a private copy of the bytes", async () => {
    let finish: (read: FormattedWorkbook) => void = () => {};
    codec.readFormattedWorkbook.mockReturnValue(new Promise((resolve) => (finish = resolve)));
    await open();
    expect(root.textContent).toContain("解析中…");
    const passed = codec.readFormattedWorkbook.mock.calls[0][0];
    expect(passed).not.toBe(buffer);
    expect(Array.from(passed)).toEqual([1, 2, 3]);
    await act(async () => finish(book([sheet("S", [[1]])])));
    await drawn();
    expect(root.textContent).not.toContain("解析中…");
    expect(cellTexts()).toEqual(["0,0:1"]);
  });

  it("shows the workbook's column letters and row numbers, formatted texts and errors", async () => {
    const styles: CellStyleView[] = [{ size: 11, font: "Calibri", format: "0.0%" }];
    const rows: CellValue[][] = [
      [0.25, "plain", true],
      ["", 2, ""],
    ];
    const styleIds = new Uint16Array([1, 1, 0, 0, 0, 0]);
    codec.readFormattedWorkbook.mockResolvedValue(
      book(
        [
          sheet("数据", rows, {
            firstRow: 6,
            firstCol: 25,
            styleIds,
            errors: new Map([[5, "#DIV/0!"]]),
            // Wide enough for the tagged texts, which a default column would show as ###.
            layout: layout({ cols: [[25, 27, 20, false]] }),
          }),
          sheet("空", []),
        ],
        styles,
      ),
    );
    await open();
    expect(texts(".ov-sheet-col")).toEqual(["Z", "AA", "AB"]);
    expect(texts(".ov-sheet-row")).toEqual(["7", "8"]);
    expect(cellTexts()).toEqual([
      "0,0:0.0%|0.25",
      "0,1:0.0%|plain",
      "0,2:TRUE",
      "1,0:",
      "1,1:2",
      "1,2:#DIV/0!",
    ]);
    expect(cell(0, 1)!.style.color).toMatch(/#FF0000|rgb\(255, 0, 0\)/i); // the format's colour

    const [, first, second] = buttons();
    expect([first.textContent, second.textContent]).toEqual(["数据", "空"]);
    expect(first.className).toBe("btn primary");
    await act(async () => second.click());
    expect(second.className).toBe("btn primary");
    expect(texts(".ov-sheet-row")).toEqual(["1"]);
    expect(cellTexts()).toEqual(["0,0:"]);
  });

  it("draws a merged range once over its cells and keeps frozen rows in the top layer", async () => {
    codec.readFormattedWorkbook.mockResolvedValue(
      book([
        sheet(
          "S",
          [
            ["title", "", ""],
            [1, 2, 3],
            [4, 5, 6],
          ],
          { layout: layout({ merges: [[0, 0, 0, 2]], frozen: [1, 0], cols: [[1, 1, 20, false]] }) },
        ),
      ]),
    );
    await open();
    expect(cell(0, 1)).toBeNull();
    expect(cell(0, 0)!.style.width).toBe(`${64 + 140 + 64}px`);
    expect(cell(0, 0)!.closest(".ov-sheet-top")).not.toBeNull();
    expect(cell(1, 0)!.closest(".ov-sheet-top")).toBeNull();
  });

  it("turns a read failure into the failure sheet, which cannot be saved", async () => {
    codec.readFormattedWorkbook.mockRejectedValue(new Error("File is password-protected"));
    await open();
    expect(cellTexts()).toEqual(["0,0:解析失败：File is password-protected"]);
    expect(saveButton().disabled).toBe(true);
  });
});

describe("editing", () => {
  beforeEach(() =>
    codec.readFormattedWorkbook.mockResolvedValue(
      book(
        [
          sheet("S", [[0.5, 3, "x", ""]], {
            styleIds: new Uint16Array([1, 0, 0, 0]),
            layout: layout({ formulas: formulaListOf([[0, 1, "SUM(A1:A2)"]]) }),
          }),
        ],
        [{ size: 11, font: "Calibri", format: "0%" }],
      ),
    ),
  );

  it("edits the stored value or the formula, and the formula line shows it", async () => {
    await open("book.xls");
    expect(cell(0, 0)!.textContent).toBe("0%|0.5");
    expect(await editCell(0, 0, "12%")).toBe("0.5");
    expect(cell(0, 0)!.textContent).toBe("0%|0.12");

    await act(async () => {
      cell(0, 1)!.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    });
    expect(root.querySelector('[data-testid="cell-address"]')!.textContent).toBe("B1");
    expect(formulaLine().value).toBe("=SUM(A1:A2)");
    expect(await editCell(0, 1, "=A1*2")).toBe("=SUM(A1:A2)");
    expect(cell(0, 1)!.textContent).toBe("=A1*2");

    await editCell(0, 2, "true");
    expect(cell(0, 2)!.textContent).toBe("TRUE");
    // Escape leaves the cell as it was.
    await editCell(0, 3, "nothing", "Escape");
    expect(cell(0, 3)!.textContent).toBe("");

    codec.saveWorkbookEdits.mockReturnValue(new Uint8Array([9]));
    await act(async () => saveButton().click());
    await drawn();
    expect(codec.saveWorkbookEdits).toHaveBeenCalledWith(buffer, [
      { sheet: "S", ref: "A1", value: "12%" },
      { sheet: "S", ref: "B1", value: "=A1*2" },
      { sheet: "S", ref: "C1", value: "true" },
    ]);
    expect(saveFile).toHaveBeenCalledWith("book.xlsx", new Uint8Array([9]));
  });

  it("keys move the selection, and typing starts an edit that replaces the value", async () => {
    await open();
    const area = root.querySelector<HTMLElement>(".ov-sheet-area")!;
    const key = (k: string) =>
      act(async () => {
        area.dispatchEvent(new KeyboardEvent("keydown", { key: k, bubbles: true }));
      });
    await key("ArrowRight");
    await key("ArrowRight");
    expect(root.querySelector('[data-testid="cell-address"]')!.textContent).toBe("C1");
    await key("7");
    const field = root.querySelector<HTMLTextAreaElement>(".ov-sheet-editor")!;
    expect(field.value).toBe("7");
    await act(async () => {
      field.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
    });
    expect(cell(0, 2)!.textContent).toBe("7");
  });
});

describe("a large sheet", () => {
  const rows = Array.from({ length: 400 }, (_, r) => Array.from({ length: 60 }, (_, c) => r * 100 + c));

  it("draws only the cells near the viewport, each at its own row and column", async () => {
    codec.readFormattedWorkbook.mockResolvedValue(book([sheet("Big", rows, { firstRow: 9 })]));
    await open();
    const cells = Array.from(root.querySelectorAll<HTMLElement>(".ov-sheet-cell"));
    expect(cells.length).toBeGreaterThan(4);
    expect(cells.length).toBeLessThan(400);
    for (const c of cells) {
      expect(c.textContent).toBe(String(Number(c.dataset.row) * 100 + Number(c.dataset.col)));
    }
    expect(texts(".ov-sheet-row")[0]).toBe("10");
  });
});

describe("saving", () => {
  it("shows 保存中… while saving; a refusal delivers nothing and returns to idle", async () => {
    codec.readFormattedWorkbook.mockResolvedValue(book([sheet("S", [["x"]])]));
    codec.saveWorkbookEdits.mockImplementation(() => {
      throw new Error("Sheet name is taken");
    });
    await open();
    await act(async () => saveButton().click());
    expect(saveButton().disabled).toBe(true);
    expect(saveButton().textContent).toContain("保存中…");
    await drawn();
    expect(saveFile).not.toHaveBeenCalled();
    expect(saveButton().disabled).toBe(false);
    expect(saveButton().textContent).toContain("保存 / 另存为 xlsx");
  });

  it("names what an .xls cannot carry into .xlsx before it is saved", async () => {
    codec.readFormattedWorkbook.mockResolvedValue(
      book([sheet("S", [["x"]])], [], ["图表未保留", "2 个公式只保留结果"]),
    );
    await open("old.xls");
    expect(root.textContent).toContain("图表未保留；2 个公式只保留结果");
  });
});
