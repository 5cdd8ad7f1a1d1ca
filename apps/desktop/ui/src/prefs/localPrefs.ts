// Per-installation preferences in the web view's local storage. Every access is guarded: storage can be missing,
// disabled or full, and a preference is never worth an error. A failed read gives the caller's default; a failed
// write or removal is skipped.

function storage(): Storage | null {
  try {
    return window.localStorage ?? null;
  } catch {
    return null;
  }
}

/** The stored text, or `fallback` when the key is absent or storage cannot be read. */
export function readPref(key: string, fallback: string): string;
export function readPref(key: string, fallback: null): string | null;
export function readPref(key: string, fallback: string | null): string | null {
  try {
    return storage()?.getItem(key) ?? fallback;
  } catch {
    return fallback;
  }
}

/** Stores the text; does nothing when storage refuses. */
export function writePref(key: string, value: string): void {
  try {
    storage()?.setItem(key, value);
  } catch {
    // Skipped on purpose: the preference simply is not remembered.
  }
}

/** Removes the key; does nothing when storage refuses. */
export function removePref(key: string): void {
  try {
    storage()?.removeItem(key);
  } catch {
    // Skipped on purpose.
  }
}

export const VAULT_PATH_KEY = "velmora-vault-path";
export const HISTORY_KEY = "velmora-vault-history";
export const THEME_KEY = "velmora-theme";
export const USER_NAME_KEY = "velmora-user-name";
export const TIMEZONE_KEY = "velmora-timezone";
export const KPI_TARGETS_KEY = "velmora-kpi-targets";
export const WORKING_HOURS_KEY = "velmora-working-hours";
export const DAILY_LOG_RETENTION_KEY = "velmora-daily-log-retention";
export const FLOAT_CAPTURE_ENABLED_KEY = "velmora-float-capture-enabled";
/** The weekly content review's check-list of the current week. */
export const CONTENT_REVIEW_KEY = "velmora-content-review";

/** Daily KPI targets, each the text as the user typed it. Shared by Settings and the command center. */
export interface KpiTargets {
  tasks: string;
  focusMin: string;
  notesProcessed: string;
  insights: string;
}

export const DEFAULT_KPI_TARGETS: KpiTargets = { tasks: "3", focusMin: "240", notesProcessed: "5", insights: "1" };

/** The stored targets: a key that is absent takes its default, a value that is not text counts as empty, and a
 * stored value that does not parse gives every default. */
export function readKpiTargets(): KpiTargets {
  const raw = readPref(KPI_TARGETS_KEY, null);
  if (raw === null) return { ...DEFAULT_KPI_TARGETS };
  let parsed: unknown;
  try {
    parsed = JSON.parse(raw);
  } catch {
    return { ...DEFAULT_KPI_TARGETS };
  }
  if (!parsed || typeof parsed !== "object" || Array.isArray(parsed)) return { ...DEFAULT_KPI_TARGETS };
  const stored = parsed as Record<string, unknown>;
  const field = (key: keyof KpiTargets): string => {
    if (!(key in stored)) return DEFAULT_KPI_TARGETS[key];
    const value = stored[key];
    return typeof value === "string" ? value : "";
  };
  return { tasks: field("tasks"), focusMin: field("focusMin"), notesProcessed: field("notesProcessed"), insights: field("insights") };
}

/** Stores all four targets as typed; a refused write is skipped. */
export function writeKpiTargets(targets: KpiTargets): void {
  const { tasks, focusMin, notesProcessed, insights } = targets;
  writePref(KPI_TARGETS_KEY, JSON.stringify({ tasks, focusMin, notesProcessed, insights }));
}

/** Working hours as "HH:MM" texts. */
export interface WorkingHours {
  start: string;
  end: string;
}

export const DEFAULT_WORKING_HOURS: WorkingHours = { start: "09:00", end: "18:00" };

const HOUR_MINUTE = /^([01]\d|2[0-3]):[0-5]\d$/;

/** The stored working hours; an absent, unparsable or malformed time takes its default. */
export function readWorkingHours(): WorkingHours {
  const raw = readPref(WORKING_HOURS_KEY, null);
  if (raw === null) return { ...DEFAULT_WORKING_HOURS };
  try {
    const parsed = JSON.parse(raw) as Record<string, unknown> | null;
    const time = (key: keyof WorkingHours): string => {
      const value = parsed && typeof parsed === "object" ? parsed[key] : undefined;
      return typeof value === "string" && HOUR_MINUTE.test(value) ? value : DEFAULT_WORKING_HOURS[key];
    };
    return { start: time("start"), end: time("end") };
  } catch {
    return { ...DEFAULT_WORKING_HOURS };
  }
}

export function writeWorkingHours(hours: WorkingHours): void {
  writePref(WORKING_HOURS_KEY, JSON.stringify({ start: hours.start, end: hours.end }));
}

/** Days of daily logs to keep, from the stored text: not a number or 0 gives 30; below 1 gives 1. */
export function dailyLogRetentionDays(raw: string | null): number {
  const days = parseInt(raw ?? "30", 10);
  if (Number.isNaN(days) || days === 0) return 30;
  return days < 1 ? 1 : days;
}

/** The retention the store applies when it loads a vault; storage that cannot be read gives 30. */
export function readDailyLogRetention(): number {
  return dailyLogRetentionDays(readPref(DAILY_LOG_RETENTION_KEY, null));
}

/** Stores the retention as the text of a whole number of days; a refused write is skipped. */
export function writeDailyLogRetention(days: string | number): void {
  writePref(DAILY_LOG_RETENTION_KEY, String(days));
}

/** The floating capture switch: on only when the stored text is exactly "true". */
export function readFloatCaptureEnabled(): boolean {
  return readPref(FLOAT_CAPTURE_ENABLED_KEY, null) === "true";
}

export function writeFloatCaptureEnabled(enabled: boolean): void {
  writePref(FLOAT_CAPTURE_ENABLED_KEY, enabled ? "true" : "false");
}
