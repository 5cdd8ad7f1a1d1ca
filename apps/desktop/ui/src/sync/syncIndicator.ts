// What the sync indicator shows, as a value that each `sync-poll-status` event turns into the next one. The sync
// store owns the timers and the calls; everything here is plain data in, data out.

import type { ConflictRecord, SyncResult } from "../bridge/hostCommands";
import { describeSyncError, type FriendlyErrorContext } from "./friendlySyncError";

export type SyncStatus = "idle" | "success" | "error";

export interface SyncCounts {
  uploaded: number;
  downloaded: number;
}

export interface SyncIndicatorState {
  status: SyncStatus;
  /** The friendly text of the last error, until the next success. */
  errorText: string | null;
  /** What to do about the last error, when retrying alone cannot help. */
  errorInstruction: string | null;
  /** The last error as the host sent it. */
  errorDetail: string | null;
  /** The counts of the last pass that moved a file up or down. */
  lastCounts: SyncCounts | null;
  /** When the last sync event came (ms since 1970), null before the first. */
  lastSyncAt: number | null;
}

export const INITIAL_SYNC_INDICATOR: SyncIndicatorState = {
  status: "idle",
  errorText: null,
  errorInstruction: null,
  errorDetail: null,
  lastCounts: null,
  lastSyncAt: null,
};

/** How long a pass that changed something shows as "success" before the indicator turns idle again. */
export const SUCCESS_SHOW_MS = 2_000;

/** Whether a pass moved, deleted or conflicted anything (then "success" shows for a while). */
export function passChanged(result: SyncResult): boolean {
  return result.uploaded + result.downloaded + result.deleted_local + result.deleted_remote + result.conflicts.length > 0;
}

/** The state after a successful pass. */
export function afterSuccess(state: SyncIndicatorState, result: SyncResult, now: number): SyncIndicatorState {
  const moved = result.uploaded > 0 || result.downloaded > 0;
  return {
    status: passChanged(result) ? "success" : "idle",
    errorText: null,
    errorInstruction: null,
    errorDetail: null,
    lastCounts: moved ? { uploaded: result.uploaded, downloaded: result.downloaded } : state.lastCounts,
    lastSyncAt: now,
  };
}

export function afterError(state: SyncIndicatorState, error: string, context: FriendlyErrorContext = {}): SyncIndicatorState {
  const help = describeSyncError(error, context);
  return { ...state, status: "error", errorText: help.message, errorInstruction: help.instruction, errorDetail: error || null };
}

/** The state once something other than a pass (a clean-up, a cloud reset) showed that sync works again. */
export function afterRecovery(state: SyncIndicatorState): SyncIndicatorState {
  if (state.status !== "error") return state;
  return { ...state, status: "idle", errorText: null, errorInstruction: null, errorDetail: null };
}

/**
 * The conflicts of a pass that are new to the list: not pending already, not dismissed since the page loaded, and
 * each copy once, in event order.
 */
export function newConflicts(
  reported: readonly ConflictRecord[],
  pending: readonly ConflictRecord[],
  isDismissed: (copy: string) => boolean,
): ConflictRecord[] {
  const seen = new Set(pending.map((c) => c.copy));
  const added: ConflictRecord[] = [];
  for (const conflict of reported) {
    if (seen.has(conflict.copy) || isDismissed(conflict.copy)) continue;
    seen.add(conflict.copy);
    added.push({ original: conflict.original, copy: conflict.copy });
  }
  return added;
}
