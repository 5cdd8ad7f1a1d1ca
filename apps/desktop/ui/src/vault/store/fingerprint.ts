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

/**
 * One part per watched folder (its stamp: the names of its ".md" files with their times to the second), then one
 * "path:seconds" entry per watched file ("0" without a time), all joined by "|". It changes exactly when a watched
 * file appears, goes or gets a time in another second. One host call, whatever the number of notes: the host
 * compares the folders' listings, the page compares short texts.
 */
export async function takeFingerprint(host: Pick<VaultHost, "stampFolders">, vaultPath: string): Promise<string> {
  const folders = WATCHED_FOLDERS.map((folder) => vaultFile(vaultPath, folder));
  const files = WATCHED_FILES.map((file) => vaultFile(vaultPath, file));
  const stamps = await host.stampFolders(folders, files);
  const parts = folders.map((folder, i) => `${folder}#${stamps.folders[i]}`);
  files.forEach((file, i) => parts.push(entryText(file, stamps.files[i])));
  return parts.join("|");
}
