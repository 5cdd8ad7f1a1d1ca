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

function entryText(path: string, mtime: unknown): string {
  const seconds = typeof mtime === "number" && Number.isFinite(mtime) ? String(Math.floor(mtime / 1000)) : "0";
  return `${path}:${seconds}`;
}

async function fileEntry(host: Pick<VaultHost, "modifiedTime">, path: string): Promise<string> {
  try {
    return entryText(path, await host.modifiedTime(path));
  } catch {
    return entryText(path, null);
  }
}

/**
 * Folder parts (entries sorted, joined by ","), then the watched files, all joined by "|". A folder's times come
 * with its listing, so a cycle costs one host call per watched folder and file, whatever the number of notes.
 */
export async function takeFingerprint(
  host: Pick<VaultHost, "listDirWithTimes" | "modifiedTime">,
  vaultPath: string,
): Promise<string> {
  const parts: string[] = [];
  for (const folder of WATCHED_FOLDERS) {
    const entries = (await host.listDirWithTimes(vaultFile(vaultPath, folder))).map((e) => entryText(e.path, e.mtime));
    parts.push(entries.sort().join(","));
  }
  for (const file of WATCHED_FILES) parts.push(await fileEntry(host, vaultFile(vaultPath, file)));
  return parts.join("|");
}
