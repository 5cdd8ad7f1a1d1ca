// Notes that sync merged with a clash: both devices changed the same lines, and the note holds both versions in
// a clash block until the user settles it. Found by reading the watched folders' notes; a note is read again
// only when its modification time changed since the last look, so a look after each sync pass stays cheap.

import { baseName, compareText, vaultFile } from "../vault/io/paths";
import type { VaultHost } from "../vault/io/vaultIO";
import { hasClashBlock } from "../vault/formats/clashBlocks";
import { isConflictCopyName } from "../vault/io/conflictCopyName";
import { WATCHED_FOLDERS } from "../vault/store/fingerprint";
import { NORTH_STAR_FILE } from "../vault/state/contentFiles";

const WATCHED_NOTES = [NORTH_STAR_FILE];

interface Seen {
  mtime: number | null;
  merged: boolean;
}

export type MergedNoteScan = () => Promise<string[]>;

/**
 * A look at the vault: the vault-relative paths of the notes that hold a clash block, sorted. Conflict copies are
 * not looked at (they are listed as copies). A note that cannot be read keeps what the last look found.
 */
export function createMergedNoteScan(
  host: Pick<VaultHost, "listDirWithTimes" | "modifiedTime" | "readTextFiles">,
  vaultPath: string,
): MergedNoteScan {
  const seen = new Map<string, Seen>();

  return async () => {
    const present = new Set<string>();
    const merged: string[] = [];
    // The notes whose time changed since the last look (or that were never looked at), read in one batch after.
    const changed: { relative: string; path: string; mtime: number | null }[] = [];
    const consider = (relative: string, path: string, mtime: number | null) => {
      present.add(relative);
      const before = seen.get(relative);
      if (before && mtime !== null && before.mtime === mtime) {
        if (before.merged) merged.push(relative);
      } else {
        changed.push({ relative, path, mtime });
      }
    };
    const listings = await Promise.all(WATCHED_FOLDERS.map((folder) => host.listDirWithTimes(vaultFile(vaultPath, folder))));
    WATCHED_FOLDERS.forEach((folder, i) => {
      for (const entry of listings[i]) {
        const name = baseName(entry.path);
        if (!isConflictCopyName(name)) consider(`${folder}/${name}`, entry.path, entry.mtime);
      }
    });
    for (const relative of WATCHED_NOTES) {
      const path = vaultFile(vaultPath, relative);
      try {
        consider(relative, path, await host.modifiedTime(path));
      } catch {
        // Not there: nothing to look at.
      }
    }
    const texts = changed.length > 0 ? await host.readTextFiles(changed.map((note) => note.path)) : [];
    changed.forEach(({ relative, mtime }, i) => {
      const read = texts[i];
      let found: boolean;
      if (read === undefined || "error" in read) {
        // Unreadable for now: what the last look found stands.
        found = seen.get(relative)?.merged ?? false;
      } else {
        // A note too large to take in whole is looked at in the part that was read.
        found = hasClashBlock(read.text);
        seen.set(relative, { mtime, merged: found });
      }
      if (found) merged.push(relative);
    });
    for (const relative of [...seen.keys()]) if (!present.has(relative)) seen.delete(relative);
    return merged.sort(compareText);
  };
}
