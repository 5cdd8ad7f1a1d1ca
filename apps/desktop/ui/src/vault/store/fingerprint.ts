// The change poll's fingerprint of the vault: every watched file's path and modification time to the second.

import type { VaultHost } from "../io/vaultIO";
import { vaultFile } from "../io/paths";
import { NOTE_FOLDERS } from "../formats/noteFiles";
import { CONTENT_FOLDERS, NORTH_STAR_FILE } from "../state/contentFiles";
import { STATE_FILES } from "../state/stateFiles";

/** Every note folder, then every content folder. */
export const WATCHED_FOLDERS: readonly string[] = [...Object.values(NOTE_FOLDERS), ...Object.values(CONTENT_FOLDERS)];

/** The state files whose changes reload the vault: all but the workspace and the settings (where this window is and how it looks). */
const WATCHED_STATE_FILES = ["today", "meta", "themes", "incubator", "questions", "mocCandidates", "weeklyReview"] as const;

/** The north star, then the watched state files. */
export const WATCHED_FILES: readonly string[] = [NORTH_STAR_FILE, ...WATCHED_STATE_FILES.map((file) => STATE_FILES[file])];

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
