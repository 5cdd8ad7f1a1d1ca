// `.velmora/settings.json`: the theme and the profile as one record. The interface uses the local-storage copies;
// the file travels with the vault, so another computer opening it adopts its theme.

import { writeSettings } from "../../state/stateFiles";
import type { StoreKernel } from "../kernel";

export interface SettingsRecord {
  theme: string;
  name: string;
  timezone: string;
}

export function createSettingsActions(k: StoreKernel) {
  return {
    /**
     * Writes the record whole: every writer passes all three keys. A failure is logged and changes nothing else (no
     * write-error bar: nothing the user sees depends on the file). Resolves once written or failed; never rejects.
     */
    saveSettings(record: SettingsRecord): Promise<void> {
      const { theme, name, timezone } = record;
      return writeSettings(k.io, k.vaultPath, { theme, name, timezone }).catch((e) => console.error("Failed to write settings:", e));
    },
  };
}
