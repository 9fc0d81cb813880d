import { describe, expect, it } from "vitest";
import { GRID_CELL_CLASS, installGridStyleSheet } from "../../src/sheet/gridCellStyle";

describe("the grid's style sheet", () => {
  it("gives each class the rule's values, installed once", () => {
    installGridStyleSheet();
    installGridStyleSheet();
    expect(document.head.querySelectorAll("style").length).toBe(1);
    const cell = (kind: keyof typeof GRID_CELL_CLASS) => {
      const element = document.createElement(kind === "field" ? "input" : "td");
      element.className = GRID_CELL_CLASS[kind];
      document.body.append(element);
      return getComputedStyle(element);
    };
    const rowNumber = cell("rowNumber");
    expect([rowNumber.minWidth, rowNumber.maxWidth, rowNumber.textAlign]).toEqual([
      "80px",
      "320px",
      "center",
    ]);
    expect(rowNumber.paddingLeft).toBe("8px");
    const data = cell("data");
    expect([data.minWidth, data.maxWidth, data.textAlign, data.paddingTop]).toEqual([
      "80px",
      "320px",
      "left",
      "0px",
    ]);
    const field = cell("field");
    expect([field.width, field.display, field.paddingLeft]).toEqual(["100%", "block", "6px"]);
  });
});
