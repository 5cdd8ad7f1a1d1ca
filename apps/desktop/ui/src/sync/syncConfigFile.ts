// What the Sync section knows of the vault's bucket settings: read from the settings file, never the secret.

import { type SyncConfigForm, normPath, readJsonFile } from "../bridge/hostBridge";
import { SYNC_CONFIG_FILE } from "../vault/state/stateFiles";

/** Stands in for the stored secret, which the interface never reads back, shows or sends. */
export const SECRET_MASK = "••••••••";

const text = (value: unknown) => (typeof value === "string" ? value : "");
const seconds = (value: unknown, fallback: number) =>
  typeof value === "number" && Number.isInteger(value) && value >= 0 ? value : fallback;

/** The settings as a form, or null when the file is missing or is not a JSON object. */
export async function readSyncConfigForm(vaultPath: string): Promise<SyncConfigForm | null> {
  const stored = await readJsonFile<Record<string, unknown>>(`${normPath(vaultPath)}/${SYNC_CONFIG_FILE}`);
  if (!stored || typeof stored !== "object" || Array.isArray(stored)) return null;
  return {
    bucket: text(stored.bucket),
    accountId: text(stored.account_id),
    accessKeyId: text(stored.access_key_id),
    secretKey: SECRET_MASK,
    pollIntervalSecs: seconds(stored.poll_interval_secs, 5),
    watchDebounceSecs: seconds(stored.watch_debounce_secs, 2),
  };
}
