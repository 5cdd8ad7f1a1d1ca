// The picker's list of recently opened vaults, most recent first.

import { HISTORY_KEY, readPref, writePref } from "../prefs/localPrefs";

export { HISTORY_KEY };
export const MAX_HISTORY = 5;

/** The stored list; anything unreadable reads as empty. */
export function loadHistory(): string[] {
  try {
    const parsed: unknown = JSON.parse(readPref(HISTORY_KEY, "[]"));
    return Array.isArray(parsed) ? parsed.filter((p): p is string => typeof p === "string") : [];
  } catch {
    return [];
  }
}

export function saveToHistory(path: string): void {
  const next = [path, ...loadHistory().filter((p) => p !== path)].slice(0, MAX_HISTORY);
  writePref(HISTORY_KEY, JSON.stringify(next));
}

export function removeFromHistory(path: string): void {
  writePref(HISTORY_KEY, JSON.stringify(loadHistory().filter((p) => p !== path)));
}

/** The text a recent entry shows: the last part of the path, or the whole path when that part is empty. */
export function historyLabel(path: string): string {
  return path.slice(path.lastIndexOf("/") + 1) || path;
}
