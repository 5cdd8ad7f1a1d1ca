// What the sync indicator shows, as a value that each `sync-poll-status` event turns into the next one. The sync
// store owns the timers and the calls; everything here is plain data in, data out.

import type { ConflictRecord, SyncResult } from "../bridge/hostCommands";
import { describeSyncError } from "./friendlySyncError";
import { describeHeldPaths } from "./heldPaths";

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
  /** The last error as the host sent it (for held paths, one line per path). */
  errorDetail: string | null;
  /**
   * The error is the paths a pass held, not a failure: the pass itself completed, and only those paths wait for
   * a later one.
   */
  held: boolean;
  /** The counts of the last pass that moved a file up or down. */
  lastCounts: SyncCounts | null;
  /** When the last sync event came (ms since 1970), null before the first. */
  lastSyncAt: number | null;
  /** A pass or a change check is under way on the bucket: the indicator says "Syncing…". */
  syncing: boolean;
  /**
   * A pass waits for another sync of this vault (another program's) to end: the indicator says so, whatever it
   * showed before, until the pass goes on or ends.
   */
  waiting: boolean;
}

export const INITIAL_SYNC_INDICATOR: SyncIndicatorState = {
  status: "idle",
  errorText: null,
  errorInstruction: null,
  errorDetail: null,
  held: false,
  lastCounts: null,
  lastSyncAt: null,
  syncing: false,
  waiting: false,
};

/** How long a pass that changed something shows as "success" before the indicator turns idle again. */
export const SUCCESS_SHOW_MS = 2_000;

/** Whether a pass moved, deleted or conflicted anything (then "success" shows for a while). */
export function passChanged(result: SyncResult): boolean {
  return result.uploaded + result.downloaded + result.deleted_local + result.deleted_remote + result.conflicts.length > 0;
}

/**
 * The state after a successful pass: an error while it held paths it could not bring from the bucket (they stay
 * behind until a later pass brings them, and the user may have to act), else success or idle.
 */
export function afterSuccess(state: SyncIndicatorState, result: SyncResult, now: number): SyncIndicatorState {
  const moved = result.uploaded > 0 || result.downloaded > 0;
  const lastCounts = moved ? { uploaded: result.uploaded, downloaded: result.downloaded } : state.lastCounts;
  if (result.held && result.held.length > 0) {
    const help = describeHeldPaths(result.held);
    return {
      status: "error",
      errorText: help.message,
      errorInstruction: help.instruction,
      errorDetail: help.detail,
      held: true,
      lastCounts,
      lastSyncAt: now,
      syncing: false,
      waiting: false,
    };
  }
  return {
    status: passChanged(result) ? "success" : "idle",
    errorText: null,
    errorInstruction: null,
    errorDetail: null,
    held: false,
    lastCounts,
    lastSyncAt: now,
    syncing: false,
    waiting: false,
  };
}

/** The state after a failed pass: the error's message and what to do, until a pass succeeds. */
export function afterError(state: SyncIndicatorState, error: string): SyncIndicatorState {
  const help = describeSyncError(error);
  return {
    ...state,
    status: "error",
    errorText: help.message,
    errorInstruction: help.instruction,
    errorDetail: error || null,
    held: false,
    syncing: false,
    waiting: false,
  };
}

/** The state while background work runs on the bucket (`running`), or once it ended without a pass's outcome. */
export function withSyncing(state: SyncIndicatorState, running: boolean): SyncIndicatorState {
  return state.syncing === running && !state.waiting ? state : { ...state, syncing: running, waiting: false };
}

/** The state while a pass waits for another sync of this vault to end (it counts as running). */
export function withWaiting(state: SyncIndicatorState): SyncIndicatorState {
  return state.waiting ? state : { ...state, syncing: true, waiting: true };
}

/** The state once something other than a pass (a clean-up, a cloud reset) showed that sync works again. */
export function afterRecovery(state: SyncIndicatorState): SyncIndicatorState {
  if (state.status !== "error") return state;
  return { ...state, status: "idle", errorText: null, errorInstruction: null, errorDetail: null, held: false };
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
