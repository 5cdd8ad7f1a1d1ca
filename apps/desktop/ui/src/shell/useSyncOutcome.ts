// How background sync last went, for every screen that reports it: the top bar's indicator and the Sync section
// of Settings. A pass reports through `sync-poll-status`; a clean-up or a cloud reset that succeeds shows that sync
// works again too, though it sends no event (`recovered`).

import { useCallback, useEffect, useState } from "react";
import { onSyncPollStatus } from "../bridge/hostBridge";

export type SyncOutcome = { status: "none" } | { status: "ok"; at: number } | { status: "failed"; error: string; at: number };

export interface SyncOutcomeState {
  outcome: SyncOutcome;
  /** Counts the recoveries reported by `recovered`, so the indicator can clear its error on each. */
  recoveries: number;
  recovered(): void;
}

export function useSyncOutcome(): SyncOutcomeState {
  const [outcome, setOutcome] = useState<SyncOutcome>({ status: "none" });
  const [recoveries, setRecoveries] = useState(0);

  useEffect(() => {
    try {
      return onSyncPollStatus((event) => {
        if (event.status === "success") setOutcome({ status: "ok", at: Date.now() });
        else setOutcome({ status: "failed", error: String(event.error ?? ""), at: Date.now() });
      });
    } catch (e) {
      console.warn("sync-poll-status is not available:", e);
      return undefined;
    }
  }, []);

  const recovered = useCallback(() => {
    setOutcome({ status: "ok", at: Date.now() });
    setRecoveries((n) => n + 1);
  }, []);

  return { outcome, recoveries, recovered };
}
