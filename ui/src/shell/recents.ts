import { readStored, writeStored } from "./storage";

export const RECENTS_KEY = "ov_office_recents";
export const MAX_RECENTS = 20;

export interface RecentFile {
  name: string;
  /** Only records loaded from storage may carry a location; the picker gives none. */
  path?: string;
  ext: string;
  /** Milliseconds since the Unix epoch; kept, never shown or used for ordering. */
  lastOpen: number;
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

// An element that is not a file record at all (null, a number, a record without a name)
// would break the sidebar, so it is skipped; the rest of the list is kept.
function toRecent(value: unknown): RecentFile | null {
  if (!isObject(value) || typeof value.name !== "string") return null;
  const recent: RecentFile = {
    name: value.name,
    ext: typeof value.ext === "string" ? value.ext : "",
    lastOpen: typeof value.lastOpen === "number" ? value.lastOpen : 0,
  };
  if (typeof value.path === "string") recent.path = value.path;
  return recent;
}

/** Parses the stored list; anything but a JSON array gives an empty list. */
export function parseRecents(text: string | null): RecentFile[] {
  if (text === null) return [];
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return [];
  }
  if (!Array.isArray(value)) return [];
  return value.map(toRecent).filter((r): r is RecentFile => r !== null);
}

/**
 * Puts the entry first, drops older entries with the same name and path (two absent
 * paths are the same) and keeps the newest MAX_RECENTS.
 */
export function addRecent(list: readonly RecentFile[], entry: RecentFile): RecentFile[] {
  const older = list.filter((r) => r.name !== entry.name || r.path !== entry.path);
  return [entry, ...older].slice(0, MAX_RECENTS);
}

/** The stored form: keys name, ext, lastOpen in that order, then path when present. */
export function serializeRecents(list: readonly RecentFile[]): string {
  return JSON.stringify(
    list.map((r) =>
      r.path === undefined
        ? { name: r.name, ext: r.ext, lastOpen: r.lastOpen }
        : { name: r.name, ext: r.ext, lastOpen: r.lastOpen, path: r.path },
    ),
  );
}

export function loadRecents(): RecentFile[] {
  return parseRecents(readStored(RECENTS_KEY));
}

export function storeRecents(list: readonly RecentFile[]): void {
  writeStored(RECENTS_KEY, serializeRecents(list));
}
