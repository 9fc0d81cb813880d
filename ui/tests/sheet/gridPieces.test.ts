import { describe, expect, it } from "vitest";
import { NO_RECORD } from "../../src/engine/sheet";
import { formulaListOf, type SheetLayout } from "../../src/engine/sheetView";
import { shorterGeneral } from "../../src/sheet/cellFit";
import { diagonalImage, patternImage } from "../../src/sheet/fillPatterns";
import { arrayPartRefusal } from "../../src/sheet/arrayFormulas";
import { borderCss, cellCss } from "../../src/sheet/cellCss";
import { editedValue, storedText } from "../../src/sheet/cellEdits";
import {
  axisOf,
  columnWidths,
  frozenWithin,
  gridMerges,
  itemsIn,
  rowHeights,
} from "../../src/sheet/gridGeometry";
import { columnName, sheetGridOf, styleIdAt } from "../../src/sheet/sheetModel";

const layout = (more: Partial<SheetLayout>): SheetLayout => ({
  merges: [],
  cols: [],
  rows: [],
  defaultColWidth: 0,
  defaultRowHeight: 0,
  frozen: null,
  ...more,
});

describe("typed text as the saved workbook reads it", () => {
  it.each<[string, ReturnType<typeof editedValue>]>([
    ["=SUM(A1:A3)", { kind: "formula", formula: "SUM(A1:A3)" }],
    ["42", { kind: "value", value: 42 }],
    [" -1.5e3 ", { kind: "value", value: -1500 }],
    ["12.5%", { kind: "value", value: 0.125 }],
    [".5", { kind: "value", value: 0.5 }],
    ["true", { kind: "value", value: true }],
    ["FALSE", { kind: "value", value: false }],
    ["", { kind: "value", value: null }],
    ["0x10", { kind: "value", value: "0x10" }],
    ["1,000", { kind: "value", value: "1,000" }],
    ["1e999", { kind: "value", value: "1e999" }],
    [" ", { kind: "value", value: " " }],
  ])("%j", (text, expected) => expect(editedValue(text)).toEqual(expected));

  it("the field starts with the formula, the error or the stored value", () => {
    expect(storedText(3, "A1+2")).toBe("=A1+2");
    expect(storedText("", undefined, "#N/A")).toBe("#N/A");
    expect(storedText(0.1 + 0.2, undefined)).toBe("0.30000000000000004");
    expect(storedText(true, undefined)).toBe("TRUE");
    expect(storedText(null, undefined)).toBe("");
  });
});

describe("array formulas", () => {
  it("only the first cell of an array over several cells can be edited", () => {
    const l = layout({ arrays: [[1, 4, 3, 4]] }); // E2:E4
    expect(arrayPartRefusal(l, 2, 4)).toBe(
      "无法更改数组的某一部分：E3 属于数组公式 E2:E4，请在 E2 修改整个数组",
    );
    expect(arrayPartRefusal(l, 3, 4)).toContain("E4");
    for (const [row, col] of [
      [1, 4], // its first cell
      [4, 4], // below it
      [2, 3], // beside it
    ])
      expect(arrayPartRefusal(l, row, col)).toBeNull();
    expect(arrayPartRefusal(layout({}), 2, 4)).toBeNull();
  });
});

describe("geometry", () => {
  it("widths and heights from the file, defaults and hidden ones", () => {
    const l = layout({
      cols: [[1, 2, 14, false], [3, 3, 10, true]],
      rows: [[5, 30, false], [6, 15, true]],
      defaultRowHeight: 12.75,
    });
    expect(Array.from(columnWidths(l, 0, 5))).toEqual([64, 98, 98, 0, 64]);
    expect(Array.from(rowHeights(l, 4, 4))).toEqual([17, 40, 0, 17]);
    expect(Array.from(columnWidths(layout({ defaultColWidth: 8.59375 }), 0, 1))).toEqual([60]);
  });

  it("finds the items in view by their running sums", () => {
    const axis = axisOf([10, 20, 30, 40]);
    expect(itemsIn(axis, 0, 15, 0)).toEqual({ start: 0, end: 2 });
    expect(itemsIn(axis, 35, 10, 1)).toEqual({ start: 1, end: 4 });
    expect(itemsIn(axis, 500, 10, 0)).toEqual({ start: 3, end: 4 });
  });

  it("merges and frozen panes counted within a grid that starts past A1", () => {
    const l = layout({ merges: [[0, 0, 2, 1], [5, 5, 9, 9], [1, 1, 1, 1]], frozen: [3, 2] });
    // The grid starts at B2 and is 4 × 4.
    expect(gridMerges(l, 1, 1, 4, 4)).toEqual([{ row: 0, col: 0, rows: 2, cols: 1 }]);
    expect(frozenWithin(l, 1, 1, 4, 4)).toEqual({ rows: 2, cols: 1 });
    expect(frozenWithin(l, 5, 5, 4, 4)).toEqual({ rows: 0, cols: 0 });
  });

  it("column letters", () => {
    expect([0, 25, 26, 701, 702, 16383].map(columnName)).toEqual(["A", "Z", "AA", "ZZ", "AAA", "XFD"]);
  });
});

describe("cell CSS", () => {
  it("general alignment follows the value; the style's own wins", () => {
    expect(cellCss(undefined, "number").justifyContent).toBe("flex-end");
    expect(cellCss(undefined, "error").justifyContent).toBe("center");
    expect(cellCss({ size: 10, font: "Arial", h: "left" }, "number").justifyContent).toBe("flex-start");
    expect(cellCss({ size: 10, font: "Arial", v: "top" }, "text").alignItems).toBe("flex-start");
  });

  it("font, colours, borders and wrapping", () => {
    const css = cellCss(
      {
        size: 12,
        font: 'Evil"; color:red',
        bold: true,
        italic: true,
        underline: "double",
        color: "#C00000",
        fill: "#FFF2CC",
        bottom: ["double", "#000000"],
        left: ["thin", "#808080"],
        wrap: true,
      },
      "text",
    );
    expect(css).toMatchObject({
      fontSize: "16.00px",
      fontFamily: '"Evil; color:red", sans-serif',
      fontWeight: "bold",
      fontStyle: "italic",
      textDecoration: "underline",
      textDecorationStyle: "double",
      color: "#C00000",
      backgroundColor: "#FFF2CC",
      borderBottom: "3px double #000000",
      borderLeft: "1px solid #808080",
      whiteSpace: "pre-wrap",
    });
    expect(borderCss(["mediumDashed", "#123456"])).toBe("2px dashed #123456");
  });

});

describe("fills, diagonals and fitted numbers", () => {
  it("a pattern is tiled in its colour over the background, under the diagonals", () => {
    const css = cellCss(
      {
        size: 11,
        font: "Calibri",
        fill: "#00FF00",
        pattern: "darkUp",
        patternColor: "#FF0000",
        diagonalDown: ["medium", "#0000FF"],
      },
      "text",
    );
    expect(css.backgroundColor).toBe("#00FF00");
    const [diagonal, pattern] = String(css.backgroundImage).split(/, (?=url\()/);
    expect(diagonal).toMatch(/^linear-gradient\(to top right, .*#0000FF calc\(50% - 1px\)/);
    expect(decodeURIComponent(pattern)).toContain("fill='#FF0000'");
  });

  it("patterns and colours the page does not know draw nothing", () => {
    expect(patternImage("gray125", "#000000")).not.toBeNull();
    expect(patternImage("sparkles", "#000000")).toBeNull();
    expect(patternImage("gray125", "red' onload='x")).toBeNull();
    expect(diagonalImage(["thin", "url(x)"], "up")).toBeNull();
  });

  it.each<[string, string | null]>([
    ["3.14159265358979", "3.1416"],
    ["-2.5", "-3"],
    ["1.99999", "2"],
    ["1.23456789012346E+20", "1E+20"],
    ["123456", null],
  ])("General %s in a narrow column", (text, shown) =>
    // Room for six characters.
    expect(shorterGeneral(text, (t) => t.length <= 6)).toBe(shown),
  );
});

describe("styles of whole rows and columns", () => {
  const sheet = (styleIds: number[], more: Partial<SheetLayout>) =>
    sheetGridOf({
      name: "s",
      firstRow: 1,
      firstCol: 1,
      rows: [["", ""], ["", ""]],
      styleIds: Uint16Array.from(styleIds),
      layout: layout(more),
    });

  it("cells without a record take their row's style, else their column's", () => {
    // B2 has a record of style 0; the rest have none. Row 3 (index 2) is styled, column C too.
    const grid = sheet([0, NO_RECORD, NO_RECORD, NO_RECORD], {
      rows: [[2, 15, false, 7]],
      cols: [[2, 2, 9, false, 4]],
    });
    expect([styleIdAt(grid, 0, 0), styleIdAt(grid, 0, 1), styleIdAt(grid, 1, 0), styleIdAt(grid, 1, 1)]).toEqual([0, 4, 7, 7]);
  });
});

describe("formulas", () => {
  it("are looked up by cell and forgotten once the cell is edited", () => {
    const grid = sheetGridOf({
      name: "s",
      firstRow: 4,
      firstCol: 0,
      rows: [[1, 2]],
      layout: layout({ formulas: formulaListOf([[4, 1, "A5*2"], [9, 9, "outside"]]) }),
    });
    expect(grid.formulas.get(1)).toBe("A5*2");
    expect(grid.formulas.get(0)).toBeUndefined();
    grid.formulas.delete(1);
    expect(grid.formulas.get(1)).toBeUndefined();
  });
});
