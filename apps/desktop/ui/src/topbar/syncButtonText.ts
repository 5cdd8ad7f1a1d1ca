// What the sync button and its panels say for the indicator's state: tooltip, colour, counts, headings.

import type { SyncIndicatorState } from "../sync/syncIndicator";

/** " · " and the local hour and minute of the time, or nothing before the first sync event. */
export function timeSuffix(at: number | null, locale?: string): string {
  if (at === null) return "";
  return ` · ${new Date(at).toLocaleTimeString(locale, { hour: "2-digit", minute: "2-digit" })}`;
}

/** What the indicator says while a pass or a change check is under way. */
export const SYNCING_TEXT = "Syncing…";
/** What the indicator says while a pass waits for another sync of this vault (another program's) to end. */
export const WAITING_TEXT = "Waiting for another sync of this vault";

export function syncTooltip(state: SyncIndicatorState, unlocked: boolean, locale?: string): string {
  // A pass that waits says so over whatever was shown before (an old error, "Synced"): it is what happens now.
  if (state.waiting) return WAITING_TEXT;
  // An error: its message, what to do, and the host's own text, one per line. Held paths are listed in the panel a
  // click opens.
  if (state.status === "error" && state.errorText) {
    const message = state.held ? `${state.errorText} · click for details` : state.errorText;
    return [message, state.errorInstruction, state.errorDetail].filter((line) => line).join("\n");
  }
  // Never "Synced" while the bucket is being asked: a pass runs, or a check waits on it.
  if (state.syncing) return SYNCING_TEXT;
  if (state.status === "success" && state.lastCounts) {
    return `↑${state.lastCounts.uploaded} ↓${state.lastCounts.downloaded}${timeSuffix(state.lastSyncAt, locale)}`;
  }
  if (unlocked) return `Synced${timeSuffix(state.lastSyncAt, locale)}`;
  return "Click to unlock sync";
}

export function syncColour(state: SyncIndicatorState, unlocked: boolean): string {
  if (state.waiting) return "var(--text-2)";
  if (state.status === "error") return "var(--coral)";
  if (state.status === "success") return "var(--green)";
  return unlocked ? "var(--text-2)" : "var(--text-3)";
}

/** The "↑n ↓m" beside the icon, shown while unlocked once a pass moved files; null otherwise. */
export function countsBadge(state: SyncIndicatorState, unlocked: boolean): { text: string; title: string } | null {
  const counts = state.lastCounts;
  if (!unlocked || !counts || (counts.uploaded === 0 && counts.downloaded === 0)) return null;
  return {
    text: `↑${counts.uploaded} ↓${counts.downloaded}`,
    title: `Last sync: ${counts.uploaded} pushed, ${counts.downloaded} pulled`,
  };
}

/** "1 sync conflict", "3 sync conflicts". */
export function conflictHeading(count: number): string {
  return `${count} sync conflict${count === 1 ? "" : "s"}`;
}

/**
 * The line under the conflict list's heading: what to do with what it lists. A conflict copy is settled by picking a
 * version; a merged note holds both versions already, and is settled in its editor.
 */
export function conflictListNote(copies: number, merged: number): string {
  const pick = "Pick which version to keep.";
  const open = "open it to keep what you want from both.";
  if (merged === 0) return `Same file edited on both devices. ${pick}`;
  if (copies === 0) return `Same note edited on both devices: both versions are inside it — ${open}`;
  return `Same files edited on both devices. For a copy: ${pick.toLowerCase()} A merged note holds both versions — ${open}`;
}

/** The text of a failed unlock as the popover shows it: the first "crypto: " removed. */
export function unlockErrorText(error: string): string {
  return error.replace("crypto: ", "");
}
