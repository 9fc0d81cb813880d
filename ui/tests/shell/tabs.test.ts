import { describe, expect, it } from "vitest";
import { closeTab, NO_TABS, openTab, selectTab, type TabsState } from "../../src/shell/tabs";
import type { OpenedFile } from "../../src/shell/types";

const file = (name: string): OpenedFile => ({
  name,
  ext: name.split(".").pop()!,
  buffer: new Uint8Array(),
});

function threeTabs(): TabsState {
  let state = NO_TABS;
  state = openTab(state, file("a.pdf"), 100);
  state = openTab(state, file("b.xlsx"), 200);
  state = openTab(state, file("c.docx"), 300);
  return state;
}

const ids = (state: TabsState) => state.tabs.map((t) => t.id);

describe("tabs", () => {
  it("ids are name-time; opening appends and activates", () => {
    const state = threeTabs();
    expect(ids(state)).toEqual(["a.pdf-100", "b.xlsx-200", "c.docx-300"]);
    expect(state.activeId).toBe("c.docx-300");
  });

  it("the same file opened twice in one millisecond still gets two ids", () => {
    let state = openTab(NO_TABS, file("a.pdf"), 100);
    state = openTab(state, file("a.pdf"), 100);
    expect(ids(state)).toEqual(["a.pdf-100", "a.pdf-101"]);
  });

  it("closing the active of three activates the leftmost, not a neighbour", () => {
    let state = selectTab(threeTabs(), "b.xlsx-200");
    state = closeTab(state, "b.xlsx-200");
    expect(state.activeId).toBe("a.pdf-100");
    state = selectTab(state, "c.docx-300");
    state = closeTab(state, "c.docx-300");
    expect(state.activeId).toBe("a.pdf-100");
  });

  it("closing an inactive tab keeps the active view (same activation)", () => {
    const before = threeTabs();
    const after = closeTab(before, "a.pdf-100");
    expect(after.activeId).toBe("c.docx-300");
    expect(after.activation).toBe(before.activation);
  });

  it("closing the last tab leaves none active", () => {
    const state = closeTab(openTab(NO_TABS, file("a.pdf"), 1), "a.pdf-1");
    expect(state).toMatchObject({ tabs: [], activeId: null });
  });

  it("every change of the active tab is a new activation; reselecting is not", () => {
    const state = threeTabs();
    expect(selectTab(state, "c.docx-300")).toBe(state);
    expect(selectTab(state, "nope")).toBe(state);
    const other = selectTab(state, "a.pdf-100");
    const back = selectTab(other, "c.docx-300");
    expect(back.activation).toBe(state.activation + 2);
  });
});
