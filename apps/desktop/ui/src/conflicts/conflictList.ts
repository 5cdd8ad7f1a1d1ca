// Conflict copies as the interface lists them. A pair comes from sync, whose paths came from the bucket: only pairs
// whose two paths stay inside the vault are shown (the store's resolution refuses the others too).

import type { ConflictRecord } from "../bridge/hostCommands";
import { isSafeRelativePath } from "../vault/io/paths";

/** The pairs whose both paths are safe vault-relative paths, in list order; each other pair is warned about. */
export function listableConflicts(conflicts: readonly ConflictRecord[]): ConflictRecord[] {
  return conflicts.filter((conflict) => {
    const safe = isSafeRelativePath(conflict.original) && isSafeRelativePath(conflict.copy);
    if (!safe) console.warn("Conflict with a path outside the vault not listed:", JSON.stringify(conflict));
    return safe;
  });
}

/** The text after the last "/" of a vault-relative path. */
export function conflictFileName(path: string): string {
  return path.slice(path.lastIndexOf("/") + 1);
}

/** What a note merged with both versions inside is called in the lists. */
export const MERGED_LABEL = "merged — both versions inside";

/** What an action on a conflict whose copy is gone says: it was settled elsewhere, and it left the list. */
export function goneNotice(label: string): string {
  return `“${label}” was already resolved elsewhere — its conflict copy is gone, so it left the list.`;
}
