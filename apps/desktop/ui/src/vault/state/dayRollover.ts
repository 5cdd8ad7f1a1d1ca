// The day plan's rollover at UTC midnight: yesterday goes into the daily logs, a fresh day begins.

import type { VaultFiles } from "../io/vaultIO";
import { vaultFile } from "../io/paths";
import { todayIso } from "./dates";
import { DAILY_LOGS_DIR, ZERO_KPI, writeToday, type DailyLog, type DayRecord } from "./stateFiles";
import { clock } from "../../clock/clock";

/** The log record of a day: `outcomeMet`, `top3Completed` and `eod` filled in when absent. */
export function dailyLogOf(day: DayRecord): DailyLog {
  return {
    date: day.date ?? "",
    primaryOutcome: day.primaryOutcome,
    outcomeMet: day.outcomeMet ?? null,
    top3: day.top3,
    top3Completed: day.top3Completed ?? [],
    kpi: day.kpi,
    timeBlocks: day.timeBlocks ?? [],
    eod: day.eod ?? { moved: "", learned: "", improve: "" },
  };
}

/** Writes the day's log to `daily-logs/<date>.json`, replacing a log of that date. */
export async function archiveDailySnapshot(io: VaultFiles, vaultPath: string, day: DayRecord): Promise<void> {
  const log = dailyLogOf(day);
  await io.ensureDir(vaultFile(vaultPath, DAILY_LOGS_DIR));
  await io.writeJsonFile(vaultFile(vaultPath, `${DAILY_LOGS_DIR}/${log.date}.json`), log);
}

/** The first day after `previous`: its outcome carries over unless it was hit; everything else starts empty. */
export function freshDay(previous: DayRecord | null): DayRecord {
  const carried = previous && previous.outcomeMet !== "hit" ? (previous.primaryOutcome ?? "") : "";
  return { primaryOutcome: carried, top3: [], kpi: { ...ZERO_KPI }, timeBlocks: [] };
}

function isUsableDate(date: unknown): date is string {
  // The date names the log file, so it must be a plain date.
  return typeof date === "string" && /^\d{4}-\d{2}-\d{2}$/.test(date);
}

/**
 * The day record for today. The stored record of today is returned unchanged. A record of another day is logged
 * (in the background) and a fresh day is started and written (in the background); both background writes only log
 * their failures. A missing record, or one with an empty date, gives a fresh day without a log.
 */
export function parseTodayWithReset(
  io: VaultFiles,
  vaultPath: string,
  stored: DayRecord | null,
  now = clock.now(),
): DayRecord {
  const today = todayIso(now);
  if (stored && stored.date === today) return stored;
  if (stored && isUsableDate(stored.date)) {
    archiveDailySnapshot(io, vaultPath, stored).catch((e) => console.error("Daily archive failed:", e));
  }
  const day = freshDay(stored);
  writeToday(io, vaultPath, day, now).catch((e) => console.error("Day-reset today persist failed:", e));
  return day;
}
