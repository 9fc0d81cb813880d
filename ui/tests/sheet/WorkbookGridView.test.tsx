import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CellValue, WorkbookSheet } from "../../src/engine/sheet";

const codec = vi.hoisted(() => ({
  readWorkbook: vi.fn<(bytes: Uint8Array) => Promise<WorkbookSheet[]>>(),
  writeWorkbook:
    vi.fn<(sheets: { name: string; rows: CellValue[][] }[]) => Promise<Uint8Array>>(),
}));
const saveFile = vi.hoisted(() => vi.fn<(name: string, bytes: Uint8Array) => void>());
vi.mock("../../src/engine/sheet", () => codec);
vi.mock("../../src/shell/save", () => ({ saveFile }));

const { WorkbookGridView } = await import("../../src/sheet/WorkbookGridView");

function sheet(name: string, rows: CellValue[][]): WorkbookSheet {
  return { name, firstRow: rows.length ? 0 : -1, firstCol: rows.length ? 0 : -1, rows };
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

const fields = () => Array.from(root.querySelectorAll("input"));
const buttons = () => Array.from(root.querySelectorAll("button"));
const saveButton = () => buttons()[0];

async function typeInto(field: HTMLInputElement, text: string) {
  await act(async () => {
    field.value = text;
    field.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

async function typeKeyByKey(field: HTMLInputElement, text: string) {
  for (const key of text) await typeInto(field, field.value + key);
}

beforeEach(() => {
  root = document.createElement("div");
  document.body.appendChild(root);
  codec.readWorkbook.mockReset();
  codec.writeWorkbook.mockReset();
  saveFile.mockReset();
});

afterEach(() => {
  render(null, root);
  root.remove();
});

describe("reading", () => {
  it("shows 解析中… until the workbook is read, from a private copy of the bytes", async () => {
    let finish: (sheets: WorkbookSheet[]) => void = () => {};
    codec.readWorkbook.mockReturnValue(new Promise((resolve) => (finish = resolve)));
    await open();
    expect(root.textContent).toContain("解析中…");
    const passed = codec.readWorkbook.mock.calls[0][0];
    expect(passed).not.toBe(buffer);
    expect(Array.from(passed)).toEqual([1, 2, 3]);
    await act(async () => finish([sheet("S", [[1]])]));
    await drawn();
    expect(root.textContent).not.toContain("解析中…");
    expect(fields().map((f) => f.value)).toEqual(["1"]);
  });

  it("shows values, row numbers and the sheet bar only for several sheets", async () => {
    codec.readWorkbook.mockResolvedValue([
      sheet("数据", [
        [1.5, "a\nb", true],
        [null, "", 1e21],
      ]),
      sheet("空", []),
    ]);
    await open();
    const rows = Array.from(root.querySelectorAll("tr"));
    expect(rows.map((r) => r.cells[0].textContent)).toEqual(["1", "2"]);
    expect(fields().map((f) => f.value)).toEqual(["1.5", "ab", "true", "", "", "1e+21"]);
    const [, first, second] = buttons();
    expect([first.textContent, second.textContent]).toEqual(["数据", "空"]);
    expect(first.className).toBe("btn primary");
    expect(second.className).toBe("btn");

    await act(async () => second.click());
    expect(second.className).toBe("btn primary");
    expect(fields().map((f) => f.value)).toEqual([""]);
    expect(root.querySelector("tr")!.cells[0].textContent).toBe("1");
  });

  it("shows no sheet bar for a single sheet", async () => {
    codec.readWorkbook.mockResolvedValue([sheet("Only", [["x"]])]);
    await open();
    expect(buttons()).toHaveLength(1);
  });

  it("turns a read failure into the sheet Sheet1 with the failure text", async () => {
    codec.readWorkbook.mockRejectedValue(new Error("File is password-protected"));
    await open();
    expect(fields().map((f) => f.value)).toEqual(["解析失败：File is password-protected"]);
    await act(async () => saveButton().click());
    expect(codec.writeWorkbook).toHaveBeenCalledWith([
      { name: "Sheet1", rows: [["解析失败：File is password-protected"]] },
    ]);
  });
});

describe("editing", () => {
  beforeEach(() => codec.readWorkbook.mockResolvedValue([sheet("S", [["", "", "", "", ""]])]));

  it("shows the stored value while typing and stores pasted text whole", async () => {
    await open();
    const [a, b, c, d, e] = fields();
    await typeKeyByKey(a, "1.5");
    await typeKeyByKey(b, "0x10");
    await typeInto(c, "0x10");
    await typeKeyByKey(d, "007");
    await typeInto(e, " ");
    expect(fields().map((f) => f.value)).toEqual(["15", "10", "16", "7", " "]);

    codec.writeWorkbook.mockResolvedValue(new Uint8Array([9]));
    await act(async () => saveButton().click());
    expect(codec.writeWorkbook.mock.calls[0][0][0].rows).toEqual([[15, 10, 16, 7, " "]]);
  });
});

describe("a large sheet", () => {
  // 400 × 60 cells: only the rows and columns near the viewport get fields (here, without
  // layout, the viewport is empty and only the rows and columns drawn beyond it remain).
  const rows = Array.from({ length: 400 }, (_, r) => Array.from({ length: 60 }, (_, c) => r * 100 + c));

  it("draws fields for the first rows and columns, each at its own row and column", async () => {
    codec.readWorkbook.mockResolvedValue([sheet("Big", rows)]);
    await open();
    const drawn = Array.from(root.querySelectorAll<HTMLTableRowElement>("tr[data-row]"));
    expect(drawn.length).toBeGreaterThanOrEqual(10);
    expect(drawn.length).toBeLessThan(rows.length);
    const columns = Array.from(drawn[0].querySelectorAll<HTMLElement>("td[data-col]"));
    expect(columns.length).toBeGreaterThanOrEqual(2);
    expect(columns.length).toBeLessThan(60);
    for (const row of drawn) {
      const r = Number(row.dataset.row);
      expect(row.cells[0].textContent).toBe(String(r + 1));
      for (const cell of Array.from(row.querySelectorAll<HTMLElement>("td[data-col]"))) {
        expect(cell.querySelector("input")!.value).toBe(String(r * 100 + Number(cell.dataset.col)));
      }
    }
    // A spacer stands in for the columns not drawn, so every row has the same cells.
    expect(new Set(drawn.map((row) => row.cells.length)).size).toBe(1);
    expect(drawn[0].cells.length).toBe(columns.length + 2);

    codec.writeWorkbook.mockResolvedValue(new Uint8Array([9]));
    await typeInto(drawn[2].querySelector<HTMLInputElement>('td[data-col="1"] input')!, "x");
    await act(async () => saveButton().click());
    const saved = codec.writeWorkbook.mock.calls[0][0][0].rows;
    expect(saved[2].slice(0, 3)).toEqual([200, "x", 202]);
  }, 30_000); // the test DOM draws a few hundred fields slowly
});

describe("saving", () => {
  it("cuts names to 31 characters and delivers under the opened name", async () => {
    const longName = "N".repeat(35);
    codec.readWorkbook.mockResolvedValue([sheet(longName, [[1]]), sheet("B", [])]);
    codec.writeWorkbook.mockResolvedValue(new Uint8Array([7, 7]));
    await open("old.xls");
    expect(buttons()[1].textContent).toBe(longName);
    await act(async () => saveButton().click());
    expect(codec.writeWorkbook).toHaveBeenCalledWith([
      { name: "N".repeat(31), rows: [[1]] },
      { name: "B", rows: [[""]] },
    ]);
    expect(saveFile).toHaveBeenCalledWith("old.xls", new Uint8Array([7, 7]));
    expect(saveButton().disabled).toBe(false);
  });

  it("shows 保存中… while saving; a refusal delivers nothing and returns to idle", async () => {
    codec.readWorkbook.mockResolvedValue([sheet("S", [["x"]])]);
    let refuse: (error: Error) => void = () => {};
    codec.writeWorkbook.mockReturnValue(new Promise((_, reject) => (refuse = reject)));
    await open();
    await act(async () => saveButton().click());
    expect(saveButton().disabled).toBe(true);
    expect(saveButton().textContent).toContain("保存中…");
    await act(async () => refuse(new Error("Sheet name is taken")));
    await act(async () => {});
    expect(saveFile).not.toHaveBeenCalled();
    expect(saveButton().disabled).toBe(false);
    expect(saveButton().textContent).toContain("保存 / 另存为 xlsx");
    expect(fields().map((f) => f.value)).toEqual(["x"]);
  });
});
