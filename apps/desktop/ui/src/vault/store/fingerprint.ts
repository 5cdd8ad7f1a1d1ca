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
  return `${path}:${secondsOf(mtime) ?? 0}`;
}

/**
 * A fingerprint (`text`), with the entry of each watched file apart (`files`, in the order of `WATCHED_FILES`), the
 * time of each to the second (`seconds`, null without one) and when it was taken (`takenAt`, ms on the system
 * clock, which file times are on).
 */
export interface Fingerprint {
  text: string;
  files: readonly string[];
  seconds: readonly (number | null)[];
  takenAt: number;
}

function secondsOf(mtime: unknown): number | null {
  return typeof mtime === "number" && Number.isFinite(mtime) ? Math.floor(mtime / 1000) : null;
}

/**
 * One part per watched folder (its stamp: the names of its ".md" files with their times to the second), then one
 * "path:seconds" entry per watched file ("0" without a time), all joined by "|". It changes exactly when a watched
 * file appears, goes or gets a time in another second. One host call, whatever the number of notes: the host
 * compares the folders' listings, the page compares short texts.
 */
export async function takeFingerprint(host: Pick<VaultHost, "stampFolders">, vaultPath: string): Promise<string> {
  return (await takeFingerprintWithFiles(host, vaultPath)).text;
}

/** `takeFingerprint` with each watched file's entry apart. */
export async function takeFingerprintWithFiles(host: Pick<VaultHost, "stampFolders">, vaultPath: string): Promise<Fingerprint> {
  const folders = WATCHED_FOLDERS.map((folder) => vaultFile(vaultPath, folder));
  const paths = WATCHED_FILES.map((file) => vaultFile(vaultPath, file));
  // Before the stamps: no write the stamps miss can have a time before it. The system clock, as the file times are.
  const takenAt = Date.now();
  const stamps = await host.stampFolders(folders, paths);
  const files = paths.map((path, i) => entryText(path, stamps.files[i]));
  const seconds = paths.map((_, i) => secondsOf(stamps.files[i]));
  return { text: [...folders.map((folder, i) => `${folder}#${stamps.folders[i]}`), ...files].join("|"), files, seconds, takenAt };
}

/**
 * The watched files (vault-relative, as in `WATCHED_FILES`) that have not changed since `before` was taken: the same
 * entry in both fingerprints, and a time (if any) at least two seconds before `before` was taken. A file written
 * again within the second of its last time keeps its entry, so one whose time is that recent may have changed since
 * it was read.
 */
export function filesUnchanged(before: Fingerprint, now: Fingerprint): Set<string> {
  const settled = Math.floor(before.takenAt / 1000) - 2;
  return new Set(
    WATCHED_FILES.filter((_, i) => {
      const seconds = before.seconds[i];
      return before.files[i] !== undefined && before.files[i] === now.files[i] && (seconds === null || seconds < settled);
    }),
  );
}
