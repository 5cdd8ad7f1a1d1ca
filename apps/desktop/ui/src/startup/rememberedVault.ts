// The vault reopened at start-up. Its local-storage key is guarded like every other: a storage failure reads as
// no remembered vault and a failed write is skipped.

import { normPath } from "../bridge/hostBridge";
import { VAULT_PATH_KEY, readPref, removePref, writePref } from "../prefs/localPrefs";

/** A vault path in the form the picker, the history and the store use: "/" separators, no trailing "/". */
export const normVaultPath = normPath;

export function readRememberedVault(): string | null {
  return readPref(VAULT_PATH_KEY, null);
}

export function rememberVault(path: string): void {
  writePref(VAULT_PATH_KEY, path);
}

export function forgetRememberedVault(): void {
  removePref(VAULT_PATH_KEY);
}
