// Per-installation preferences in the web view's local storage. Every access is guarded: storage can be missing,
// disabled or full, and a preference is never worth an error. A failed read gives the caller's default; a failed
// write or removal is skipped.

function storage(): Storage | null {
  try {
    return window.localStorage ?? null;
  } catch {
    return null;
  }
}

/** The stored text, or `fallback` when the key is absent or storage cannot be read. */
export function readPref(key: string, fallback: string): string;
export function readPref(key: string, fallback: null): string | null;
export function readPref(key: string, fallback: string | null): string | null {
  try {
    return storage()?.getItem(key) ?? fallback;
  } catch {
    return fallback;
  }
}

/** Stores the text; does nothing when storage refuses. */
export function writePref(key: string, value: string): void {
  try {
    storage()?.setItem(key, value);
  } catch {
    // Skipped on purpose: the preference simply is not remembered.
  }
}

/** Removes the key; does nothing when storage refuses. */
export function removePref(key: string): void {
  try {
    storage()?.removeItem(key);
  } catch {
    // Skipped on purpose.
  }
}

export const VAULT_PATH_KEY = "velmora-vault-path";
export const HISTORY_KEY = "velmora-vault-history";
export const THEME_KEY = "velmora-theme";
export const USER_NAME_KEY = "velmora-user-name";
export const TIMEZONE_KEY = "velmora-timezone";
