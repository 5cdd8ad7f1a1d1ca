// `.velmora/settings.json` holds the theme and the profile as one record, written whole on every change. The file
// copy travels with the vault; the local-storage values are the ones the interface uses.

import { normPath, writeJsonFile } from "../bridge/hostBridge";

export interface SettingsRecord {
  theme: string;
  name: string;
  timezone: string;
}

/** Writes the record; a failure is logged and changes nothing else. */
export async function writeSettingsFile(vaultPath: string, record: SettingsRecord): Promise<void> {
  try {
    await writeJsonFile(`${normPath(vaultPath)}/.velmora/settings.json`, {
      theme: record.theme,
      name: record.name,
      timezone: record.timezone,
    });
  } catch (e) {
    console.error("Failed to write settings:", e);
  }
}
