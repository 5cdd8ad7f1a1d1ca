// The daily logs: purge of old ones, and the readers behind the weekly review.

import type { VaultFiles, VaultHost } from "../io/vaultIO";
import { vaultFile } from "../io/paths";
import { addDaysIso, DAY_MS, todayIso } from "./dates";
import { DAILY_LOGS_DIR, type DailyLog, type Kpi } from "./stateFiles";
import { clock } from "../../clock/clock";

const LOG_NAME = /^(\d{4}-\d{2}-\d{2})\.json$/;

/**
 * Deletes the logs dated before the cut-off: today's UTC date less `daysToKeep` days. Logs are named by UTC date, so
 * the cut-off is counted on that calendar too (a local day around a clock change is 23 or 25 hours long and would
 * move it by a day). Files not named as a log stay. Never fails.
 */
export async function deleteOldDailyLogs(
  io: Pick<VaultHost, "listFileNames" | "deleteFile">,
  vaultPath: string,
  daysToKeep: number,
  now = clock.now(),
): Promise<void> {
  const cutoff = addDaysIso(todayIso(now), -daysToKeep);
  const folder = vaultFile(vaultPath, DAILY_LOGS_DIR);
  let names: string[];
  try {
    names = await io.listFileNames(folder);
  } catch {
    return;
  }
  const old = names.filter((name) => {
    const m = LOG_NAME.exec(name);
    return m !== null && m[1] < cutoff;
  });
  await Promise.all(old.map((name) => io.deleteFile(`${folder}/${name}`).catch(() => undefined)));
}

/** The logs of `days` consecutive dates from `startDate` that exist, in date order. */
export async function readDailyLogsForRange(
  io: VaultFiles,
  vaultPath: string,
  startDate: string,
  days: number,
): Promise<DailyLog[]> {
  const start = Date.parse(`${startDate}T00:00:00.000Z`);
  const dates = Array.from({ length: days }, (_, i) => todayIso(start + i * DAY_MS));
  const logs = await Promise.all(
    dates.map((date) => io.readJsonFile<DailyLog>(vaultFile(vaultPath, `${DAILY_LOGS_DIR}/${date}.json`))),
  );
  return logs.filter((log): log is DailyLog => log !== null && typeof log === "object");
}

export interface WeeklyAggregate {
  weekStart: string;
  kpiTotals: Kpi;
  outcomeHits: number;
  outcomePartials: number;
  outcomeMisses: number;
  daysLogged: number;
  eodSummary: { date: string; moved: string; improve: string }[];
}

const num = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : 0);

export async function readWeeklyAggregate(
  io: VaultFiles,
  vaultPath: string,
  weekStart: string,
  days = 7,
): Promise<WeeklyAggregate> {
  const logs = await readDailyLogsForRange(io, vaultPath, weekStart, days);
  const totals: Kpi = { tasks: 0, focusMin: 0, notesProcessed: 0, insights: 0 };
  for (const log of logs) {
    for (const key of Object.keys(totals) as (keyof Kpi)[]) totals[key] += num(log.kpi?.[key]);
  }
  const count = (verdict: string) => logs.filter((log) => log.outcomeMet === verdict).length;
  return {
    weekStart,
    kpiTotals: totals,
    outcomeHits: count("hit"),
    outcomePartials: count("partial"),
    outcomeMisses: count("miss"),
    daysLogged: logs.length,
    eodSummary: logs.map((log) => ({ date: log.date, moved: log.eod?.moved ?? "", improve: log.eod?.improve ?? "" })),
  };
}
