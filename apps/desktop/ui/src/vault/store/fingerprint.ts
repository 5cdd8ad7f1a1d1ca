// The change poll's fingerprint of the vault: every watched file's path and modification time to the second.

import type { VaultHost } from "../io/vaultIO";
import { vaultFile } from "../io/paths";

export const WATCHED_FOLDERS = [
  "insights",
  "connections",
  "ideas",
  "big-ideas",
  "reference",
  "projects",
  "areas",
  "mocs",
  "feed",
  "sparks",
  "archive",
  ".velmora/content/calendar",
  ".velmora/content/performance",
  ".velmora/content/banks/hooks",
  ".velmora/content/banks/frames",
  ".velmora/content/banks/stories",
];

export const WATCHED_FILES = [
  ".velmora/content/north-star.md",
  ".velmora/today.json",
  ".velmora/meta.json",
  ".velmora/themes.json",
  ".velmora/incubator.json",
  ".velmora/questions.json",
  ".velmora/moc-candidates.json",
  ".velmora/weekly-review.json",
];

async function entry(host: Pick<VaultHost, "modifiedTime">, path: string): Promise<string> {
  let seconds = "0";
  try {
    const mtime = await host.modifiedTime(path);
    if (typeof mtime === "number" && Number.isFinite(mtime)) seconds = String(Math.floor(mtime / 1000));
  } catch {
    seconds = "0";
  }
  return `${path}:${seconds}`;
}

/** Folder parts (entries sorted, joined by ","), then the watched files, all joined by "|". */
export async function takeFingerprint(host: Pick<VaultHost, "listDir" | "modifiedTime">, vaultPath: string): Promise<string> {
  const parts: string[] = [];
  for (const folder of WATCHED_FOLDERS) {
    const entries: string[] = [];
    for (const path of await host.listDir(vaultFile(vaultPath, folder))) entries.push(await entry(host, path));
    parts.push(entries.sort().join(","));
  }
  for (const file of WATCHED_FILES) parts.push(await entry(host, vaultFile(vaultPath, file)));
  return parts.join("|");
}
