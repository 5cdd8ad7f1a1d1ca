// Dates of the vault: "today" is the current UTC date; time stamps are ISO 8601 UTC with milliseconds.

import { clock } from "../../clock/clock";

export const DAY_MS = 86_400_000;
export const WEEK_MS = 604_800_000;

/** The current UTC date as YYYY-MM-DD. */
export function todayIso(now = clock.now()): string {
  return new Date(now).toISOString().slice(0, 10);
}

/** The current time as an ISO 8601 UTC time stamp with milliseconds. */
export function nowIso(now = clock.now()): string {
  return new Date(now).toISOString();
}

/** The calendar date `days` days after a YYYY-MM-DD date (before it when negative). */
export function addDaysIso(date: string, days: number): string {
  return todayIso(Date.parse(`${date}T00:00:00.000Z`) + days * DAY_MS);
}

/**
 * Whole days from a stored date or time stamp to now, the fraction dropped: floor(elapsed ms / 86,400,000), where a
 * YYYY-MM-DD date counts from 00:00 UTC. Null when there is no date or it cannot be read; each view says what that
 * means for it (no badge, never reviewed, counted from today).
 */
export function wholeDaysSince(stamp: unknown, now = clock.now()): number | null {
  if (typeof stamp !== "string" || stamp === "") return null;
  const at = Date.parse(stamp);
  return Number.isNaN(at) ? null : Math.floor((now - at) / DAY_MS);
}

/** Whole weeks from the time `date` to now, the fraction dropped; null for an empty or invalid date. */
export function weeksSince(date: unknown, now = clock.now()): number | null {
  if (typeof date !== "string" || date === "") return null;
  const at = Date.parse(date);
  return Number.isNaN(at) ? null : Math.floor((now - at) / WEEK_MS);
}

/**
 * The local calendar date (YYYY-MM-DD) of Monday of the current local week; a Sunday belongs to the week that began
 * six days before. Local on purpose: the week a person lives in, the same all week long in any time zone.
 */
export function getMondayOfCurrentWeek(now = clock.now()): string {
  const monday = new Date(now);
  monday.setDate(monday.getDate() - ((monday.getDay() + 6) % 7));
  return localDateIso(monday.getTime());
}

/** The local calendar date (YYYY-MM-DD) of an instant. */
export function localDateIso(now = clock.now()): string {
  const at = new Date(now);
  const two = (n: number) => String(n).padStart(2, "0");
  return `${String(at.getFullYear()).padStart(4, "0")}-${two(at.getMonth() + 1)}-${two(at.getDate())}`;
}

/** Whether the value is a whole date YYYY-MM-DD that exists on the calendar ("2026-02-30" does not). */
export function isIsoDate(value: unknown): value is string {
  if (typeof value !== "string" || !/^\d{4}-\d{2}-\d{2}$/.test(value)) return false;
  const at = Date.parse(`${value}T00:00:00.000Z`);
  return !Number.isNaN(at) && todayIso(at) === value;
}
