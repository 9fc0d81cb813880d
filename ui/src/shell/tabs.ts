import type { OpenedFile } from "./types";

export interface Tab {
  /** `${name}-${milliseconds}` at opening. */
  id: string;
  file: OpenedFile;
}

export interface TabsState {
  /** In opening order, the order of the tab strip. */
  tabs: Tab[];
  activeId: string | null;
  /** Counts every change of the active tab; the shown view is keyed on it. */
  activation: number;
}

export const NO_TABS: TabsState = { tabs: [], activeId: null, activation: 0 };

function activate(state: TabsState, tabs: Tab[], activeId: string | null): TabsState {
  return { tabs, activeId, activation: state.activation + 1 };
}

/**
 * The id of a tab opened at time `now`. Two openings of one name in the same
 * millisecond would share an id, so the later one takes the next free millisecond.
 */
export function tabIdFor(tabs: readonly Tab[], name: string, now: number): string {
  let time = now;
  while (tabs.some((t) => t.id === `${name}-${time}`)) time++;
  return `${name}-${time}`;
}

/** Appends a tab for the file and makes it active. */
export function openTab(state: TabsState, file: OpenedFile, now: number): TabsState {
  const tab = { id: tabIdFor(state.tabs, file.name, now), file };
  return activate(state, [...state.tabs, tab], tab.id);
}

/** Makes the tab active; selecting the active tab (or an unknown one) changes nothing. */
export function selectTab(state: TabsState, id: string): TabsState {
  if (id === state.activeId || !state.tabs.some((t) => t.id === id)) return state;
  return activate(state, state.tabs, id);
}

/**
 * Removes the tab. Closing the active tab activates the leftmost remaining one (or none);
 * closing another tab leaves the active view alone.
 */
export function closeTab(state: TabsState, id: string): TabsState {
  const tabs = state.tabs.filter((t) => t.id !== id);
  if (tabs.length === state.tabs.length) return state;
  if (id !== state.activeId) return { ...state, tabs };
  return activate(state, tabs, tabs[0]?.id ?? null);
}
