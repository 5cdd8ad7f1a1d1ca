// Notes that sync merged with a clash: both devices changed the same lines, and the note holds both versions in
// a clash block until the user settles it. Found by reading the watched folders' notes; a note is read again
// only when its modification time changed since the last look, so a look after each sync pass stays cheap.

import { baseName, compareText, vaultFile } from "../vault/io/paths";
import type { VaultHost } from "../vault/io/vaultIO";
import { hasClashBlock } from "../vault/formats/clashBlocks";
import { isConflictCopyName } from "../vault/formats/conflictCopyName";
import { WATCHED_FOLDERS } from "../vault/store/fingerprint";

const WATCHED_NOTES = [".velmora/content/north-star.md"];

interface Seen {
  mtime: number | null;
  merged: boolean;
}

export type MergedNoteScan = () => Promise<string[]>;

/**
 * A look at the vault: the vault-relative paths of the notes that hold a clash block, sorted. Conflict copies are
 * not looked at (they are listed as copies). A note that cannot be read keeps what the last look found.
 */
export function createMergedNoteScan(host: Pick<VaultHost, "listDirWithTimes" | "modifiedTime" | "readFile">, vaultPath: string): MergedNoteScan {
  const seen = new Map<string, Seen>();

  async function look(relative: string, path: string, mtime: number | null): Promise<boolean> {
    const before = seen.get(relative);
    if (before && mtime !== null && before.mtime === mtime) return before.merged;
    let merged: boolean;
    try {
      merged = hasClashBlock(await host.readFile(path));
    } catch {
      return before?.merged ?? false;
    }
    seen.set(relative, { mtime, merged });
    return merged;
  }

  return async () => {
    const present = new Set<string>();
    const merged: string[] = [];
    for (const folder of WATCHED_FOLDERS) {
      const entries = await host.listDirWithTimes(vaultFile(vaultPath, folder));
      for (const entry of entries) {
        const name = baseName(entry.path);
        if (isConflictCopyName(name)) continue;
        const relative = `${folder}/${name}`;
        present.add(relative);
        if (await look(relative, entry.path, entry.mtime)) merged.push(relative);
      }
    }
    for (const relative of WATCHED_NOTES) {
      const path = vaultFile(vaultPath, relative);
      let mtime: number | null;
      try {
        mtime = await host.modifiedTime(path);
      } catch {
        continue;
      }
      present.add(relative);
      if (await look(relative, path, mtime)) merged.push(relative);
    }
    for (const relative of [...seen.keys()]) if (!present.has(relative)) seen.delete(relative);
    return merged.sort(compareText);
  };
}
