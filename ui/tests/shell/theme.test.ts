import { beforeEach, describe, expect, it } from "vitest";
import { applyTheme, loadTheme, nextTheme, THEME_KEY } from "../../src/shell/theme";

describe("theme", () => {
  beforeEach(() => {
    localStorage.clear();
    document.documentElement.removeAttribute("data-theme");
  });

  it.each([
    [null, "light"],
    ["", "light"],
    ["dark", "dark"],
    ["sepia", "sepia"],
  ])("stored %j starts as %j", (stored, theme) => {
    if (stored !== null) localStorage.setItem(THEME_KEY, stored);
    expect(loadTheme()).toBe(theme);
  });

  it.each([
    ["light", "dark"],
    ["dark", "light"],
    ["sepia", "light"],
  ])("toggles %s to %s", (from, to) => expect(nextTheme(from)).toBe(to));

  it("applying sets data-theme and stores the same text", () => {
    applyTheme(loadTheme());
    expect(document.documentElement.getAttribute("data-theme")).toBe("light");
    expect(localStorage.getItem(THEME_KEY)).toBe("light");
    applyTheme(nextTheme("light"));
    expect(document.documentElement.getAttribute("data-theme")).toBe("dark");
    expect(localStorage.getItem(THEME_KEY)).toBe("dark");
  });
});
