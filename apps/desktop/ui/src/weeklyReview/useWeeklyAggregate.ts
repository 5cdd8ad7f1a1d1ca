// Totals of the daily logs in the harvest range, read through the host's file service when the review opens and
// again when the last completion changes. A read that fails leaves the figures out.

import { useEffect, useState } from "react";
import { hostVaultIO } from "../vault/io/hostVaultIO";
import { readWeeklyAggregate, type WeeklyAggregate } from "../vault/state/dailyLogs";
import { clock } from "../clock/clock";
import { harvestRange } from "./reviewSchedule";

export function useWeeklyAggregate(vaultPath: string, completedAt: string | undefined): WeeklyAggregate | null {
  const [aggregate, setAggregate] = useState<WeeklyAggregate | null>(null);
  useEffect(() => {
    let current = true;
    const { start, days } = harvestRange(completedAt, clock.now());
    readWeeklyAggregate(hostVaultIO, vaultPath, start, days).then(
      (result) => current && setAggregate(result),
      (e) => {
        console.error("Weekly aggregate failed:", e);
        if (current) setAggregate(null);
      },
    );
    return () => {
      current = false;
    };
  }, [vaultPath, completedAt]);
  return aggregate;
}
