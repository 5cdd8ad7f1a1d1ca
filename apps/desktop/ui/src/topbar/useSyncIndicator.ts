// The sync button's life: listens to both sync events while the top bar is mounted, keeps the indicator's state and
// its two timers, adds the conflicts that passes report to the store's pending list and opens the conflict list.

import { useEffect, useRef, useState } from "react";
import { onSyncKeychainStatus, onSyncPollStatus } from "../bridge/hostBridge";
import type { ConflictRecord, SyncPollStatus } from "../bridge/hostCommands";
import { clock } from "../clock/clock";
import { locksSync, meansNotConfigured } from "./friendlySyncError";
import {
  INITIAL_SYNC_INDICATOR,
  SUCCESS_SHOW_MS,
  type SyncIndicatorState,
  afterError,
  afterRecovery,
  afterSuccess,
  newConflicts,
  passChanged,
} from "./syncIndicator";

export const KEYCHAIN_NOTICE_MS = 2_000;

export interface SyncIndicatorInputs {
  pendingConflicts: ConflictRecord[];
  /** Notes merged with both versions inside, as the store last found them. */
  mergedNotes: string[];
  setPendingConflicts(conflicts: ConflictRecord[]): void;
  isDismissedConflict(copy: string): boolean;
  navigate(view: string): void;
  onSyncLock(): void;
  /** Whether this device's key came from the new-bucket setup (see friendlySyncError). */
  syncKeyFresh: boolean;
  /** Grows when a clean-up or a cloud reset succeeded: the error shown clears. */
  recoveries: number;
}

/** Listens to a host event; outside the host (or when the bridge refuses) nothing is heard. */
function listenSafely(listen: () => () => void): () => void {
  try {
    return listen();
  } catch (e) {
    console.warn("sync events are not available:", e);
    return () => undefined;
  }
}

export function useSyncIndicator(inputs: SyncIndicatorInputs) {
  const [indicator, setIndicator] = useState<SyncIndicatorState>(INITIAL_SYNC_INDICATOR);
  const [conflictListOpen, setConflictListOpen] = useState(false);
  const [keychainNotice, setKeychainNotice] = useState(false);

  // Events use what the latest render saw; the pending list also what this hook itself has just added.
  const latest = useRef(inputs);
  latest.current = inputs;
  const pending = useRef(inputs.pendingConflicts);
  pending.current = inputs.pendingConflicts;

  useEffect(() => {
    let successTimer: ReturnType<typeof setTimeout> | null = null;
    let noticeTimer: ReturnType<typeof setTimeout> | null = null;

    const onPoll = (event: SyncPollStatus) => {
      const now = latest.current;
      if (event.status === "success") {
        const added = newConflicts(event.result.conflicts ?? [], pending.current, now.isDismissedConflict);
        if (added.length > 0) {
          pending.current = [...pending.current, ...added];
          now.setPendingConflicts(pending.current);
          setConflictListOpen(true);
        }
        const result = { ...event.result, conflicts: event.result.conflicts ?? [] };
        const at = clock.now();
        setIndicator((state) => afterSuccess(state, result, at));
        if (successTimer !== null) clearTimeout(successTimer);
        successTimer = null;
        if (passChanged(result)) {
          successTimer = setTimeout(() => {
            successTimer = null;
            setIndicator((state) => (state.status === "success" ? { ...state, status: "idle" } : state));
          }, SUCCESS_SHOW_MS);
        }
        return;
      }
      const error = String(event.error ?? "");
      if (successTimer !== null) clearTimeout(successTimer);
      successTimer = null;
      setIndicator((state) => afterError(state, error, { freshKey: now.syncKeyFresh }));
      if (meansNotConfigured(error)) now.navigate("settings");
      if (locksSync(error)) now.onSyncLock();
    };

    const onKeychain = (event: { status: string }) => {
      if (event?.status !== "unlocked") return;
      setKeychainNotice(true);
      if (noticeTimer !== null) clearTimeout(noticeTimer);
      noticeTimer = setTimeout(() => {
        noticeTimer = null;
        setKeychainNotice(false);
      }, KEYCHAIN_NOTICE_MS);
    };

    const stopPoll = listenSafely(() => onSyncPollStatus(onPoll));
    const stopKeychain = listenSafely(() => onSyncKeychainStatus(onKeychain));
    return () => {
      stopPoll();
      stopKeychain();
      if (successTimer !== null) clearTimeout(successTimer);
      if (noticeTimer !== null) clearTimeout(noticeTimer);
    };
  }, []);

  // Sync was shown to work by something other than a pass: the error goes at once.
  useEffect(() => {
    if (inputs.recoveries > 0) setIndicator(afterRecovery);
  }, [inputs.recoveries]);

  // A note newly found merged with both versions inside opens the list, as a new conflict copy does.
  const mergedSeen = useRef<ReadonlySet<string>>(new Set());
  const mergedKey = inputs.mergedNotes.join("\n");
  useEffect(() => {
    const merged = latest.current.mergedNotes;
    if (merged.some((path) => !mergedSeen.current.has(path))) setConflictListOpen(true);
    mergedSeen.current = new Set(merged);
  }, [mergedKey]);

  // The list closes by itself once nothing is pending.
  const nothingPending = inputs.pendingConflicts.length === 0 && inputs.mergedNotes.length === 0;
  useEffect(() => {
    if (nothingPending) setConflictListOpen(false);
  }, [nothingPending]);

  return { indicator, conflictListOpen, setConflictListOpen, keychainNotice };
}
