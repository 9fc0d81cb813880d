import { readStored, writeStored } from "./storage";

export const THEME_KEY = "ov_theme";

/** "light" or "dark"; a stored value is taken as it stands. */
export type Theme = string;

/** The stored theme, or "light" when none (or an empty one) is stored. */
export function loadTheme(): Theme {
  return readStored(THEME_KEY) || "light";
}

/** "light" becomes "dark"; anything else becomes "light". */
export function nextTheme(theme: Theme): Theme {
  return theme === "light" ? "dark" : "light";
}

/** Switches the style sheet's colour tokens and remembers the choice. */
export function applyTheme(theme: Theme): void {
  document.documentElement.setAttribute("data-theme", theme);
  writeStored(THEME_KEY, theme);
}
