// Loading a whole note folder, and removing the files of a folder that are no longer wanted.

import type { VaultFiles } from "../io/vaultIO";
import { baseName, sortByFileName } from "../io/paths";
import { isConflictCopyName } from "./conflictCopyName";

/**
 * The folder's ".md" files, sorted by name so the order is the same on every machine. Conflict copies are left out:
 * they are the other device's version of a file here, listed under Conflicts, not items of their own.
 */
export async function listNoteFiles(io: VaultFiles, folder: string): Promise<string[]> {
  return sortByFileName((await io.listDir(folder)).filter((path) => !isConflictCopyName(baseName(path))));
}

/**
 * Every item the reader makes of the folder's ".md" files, in file-name order. A file that cannot be read or that the
 * reader refuses is skipped with the warning "Failed to parse <path>:"; a null result is skipped silently. Never fails.
 */
export async function loadDir<T>(io: VaultFiles, folder: string, reader: (text: string) => T | null): Promise<T[]> {
  const paths = await listNoteFiles(io, folder);
  const results = await Promise.all(
    paths.map(async (path) => {
      try {
        return reader(await io.readFile(path));
      } catch (e) {
        console.warn(`Failed to parse ${path}:`, e);
        return null;
      }
    }),
  );
  return results.filter((item): item is Awaited<T> & {} => item !== null && item !== undefined) as T[];
}

/** Deletes, concurrently, the folder's ".md" files whose names are not in `keep`; fails when a deletion fails. */
export async function pruneDir(io: VaultFiles, folder: string, keep: ReadonlySet<string>): Promise<void> {
  const paths = await io.listDir(folder);
  await Promise.all(paths.filter((path) => !keep.has(baseName(path))).map((path) => io.deleteFile(path)));
}
