// The names sync gives conflict copies: "<stem> (conflict, <device>, <date>).<extension>", beside the original.
// Such a file holds the other device's version of its original; it is listed under Conflicts and never loaded as
// an item of its own (it keeps the original's front matter, id included).

import type { ConflictRecord } from "./vaultIO";

/** What every conflict copy's name holds. */
export const CONFLICT_MARKER = " (conflict,";

/** Whether a file name (no folder) is a conflict copy's: it holds " (conflict,". */
export function isConflictCopyName(name: string): boolean {
  return name.includes(CONFLICT_MARKER);
}

/** The name of the file a conflict copy was made from, or null when `name` is not a conflict copy. */
export function conflictOriginalName(name: string): string | null {
  const at = name.indexOf(CONFLICT_MARKER);
  if (at < 0) return null;
  const stem = name.slice(0, at);
  // The extension follows the copy's closing ")." — looked for after the marker, so a stem that itself holds
  // ")." (such as "Meeting (Jan).notes") keeps its own text.
  const rest = name.slice(at + CONFLICT_MARKER.length);
  const close = rest.indexOf(").");
  return close < 0 ? stem : `${stem}.${rest.slice(close + 2)}`;
}

/** The conflict copy at `copy` (a "/" separated path) with its original beside it, or null when it is not a copy. */
export function conflictRecordOf(copy: string): ConflictRecord | null {
  const at = copy.lastIndexOf("/");
  const original = conflictOriginalName(copy.slice(at + 1));
  return original === null ? null : { original: at < 0 ? original : `${copy.slice(0, at)}/${original}`, copy };
}
