// Loading a whole note folder, and removing the files of a folder that are no longer wanted.

import type { VaultFiles } from "../io/vaultIO";
import { baseName, sortByFileName } from "../io/paths";
import { identifyNotes, type IdentityRule, type ReadNote } from "./itemIdentity";
import { failureReason, unreadableFile, type UnreadableFile } from "./unreadableFiles";
import { isConflictCopyName } from "./conflictCopyName";

/**
 * The folder's ".md" files, sorted by name so the order is the same on every machine. Conflict copies are left out:
 * they are the other device's version of a file here, listed under Conflicts, not items of their own.
 */
export async function listNoteFiles(io: VaultFiles, folder: string): Promise<string[]> {
  return sortByFileName((await io.listDir(folder)).filter((path) => !isConflictCopyName(baseName(path))));
}

/** What a note folder gave: its items in file-name order, and the files left out with their reasons. */
export interface NoteDirLoad<T> {
  items: T[];
  unreadable: UnreadableFile[];
}

export interface NoteDirOptions {
  /** How the items get their ids; without a rule items are taken as read (archive records share item ids). */
  identity?: IdentityRule;
  /** Why a file the reader answers null for is left out; without it such a file is skipped without a word. */
  nullReason?: string;
}

/**
 * Every item the reader makes of the folder's ".md" files, in file-name order, and every file left out: one that
 * cannot be read, that the reader refuses, or that the identity rule refuses. Logs nothing; never fails.
 */
export async function loadNoteDir<T extends object>(
  io: VaultFiles,
  folder: string,
  reader: (text: string) => T | null,
  options: NoteDirOptions = {},
): Promise<NoteDirLoad<T>> {
  const name = baseName(folder);
  const paths = await listNoteFiles(io, folder);
  const unreadable: UnreadableFile[] = [];
  const results = await Promise.all(
    paths.map(async (path): Promise<ReadNote<T> | null> => {
      let text: string;
      try {
        text = await io.readFile(path);
      } catch (e) {
        unreadable.push(unreadableFile(name, path, `Could not be read: ${failureReason(e)}`, null));
        return null;
      }
      try {
        const item = reader(text);
        if (item !== null && item !== undefined) return { path, text, item };
        if (options.nullReason) unreadable.push(unreadableFile(name, path, options.nullReason, text));
      } catch (e) {
        unreadable.push(unreadableFile(name, path, failureReason(e), text));
      }
      return null;
    }),
  );
  const read = results.filter((r): r is ReadNote<T> => r !== null);
  let items = read.map((r) => r.item);
  if (options.identity) {
    const identified = identifyNotes(read, options.identity);
    items = identified.items;
    for (const r of identified.refused) unreadable.push(unreadableFile(name, r.path, r.reason, r.text));
  }
  const order = new Map(paths.map((path, i) => [path, i]));
  unreadable.sort((a, b) => order.get(a.path)! - order.get(b.path)!);
  return { items, unreadable };
}

/**
 * Every item the reader makes of the folder's ".md" files, in file-name order. A file that cannot be read or that the
 * reader refuses is skipped with the warning "Failed to parse <path>:"; a null result is skipped silently. Never fails.
 */
export async function loadDir<T extends object>(io: VaultFiles, folder: string, reader: (text: string) => T | null): Promise<T[]> {
  const { items, unreadable } = await loadNoteDir(io, folder, reader);
  for (const file of unreadable) console.warn(`Failed to parse ${file.path}:`, file.reason);
  return items;
}

/** Deletes, concurrently, the folder's ".md" files whose names are not in `keep`; fails when a deletion fails. */
export async function pruneDir(io: VaultFiles, folder: string, keep: ReadonlySet<string>): Promise<void> {
  const paths = await io.listDir(folder);
  await Promise.all(paths.filter((path) => !keep.has(baseName(path))).map((path) => io.deleteFile(path)));
}
