// The page's per-user key-value storage. A storage that refuses access behaves as an
// empty one, so start-up never fails on it.

export function readStored(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function writeStored(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // Nothing to do: the value simply does not survive the session.
  }
}
