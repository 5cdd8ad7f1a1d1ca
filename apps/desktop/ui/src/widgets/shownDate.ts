// Dates as a person reads them: in the user's locale. Notes keep a calendar day as YYYY-MM-DD and an instant as an
// ISO 8601 time stamp (the starter notes do); both are shown as a day in the user's own form ("Mar 13, 2025",
// "13 Mar 2025"), never as the stored text. Anything else (a date typed by hand in a note) is shown as written.

import { isIsoDate } from "../vault/state/dates";

const DAY: Intl.DateTimeFormatOptions = { year: "numeric", month: "short", day: "numeric" };

/** An ISO 8601 time stamp: a date, "T" and a time. */
const TIME_STAMP = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}/;

/**
 * The stored date as the user reads it: a YYYY-MM-DD day as that day, a time stamp as the local day of that
 * instant; other text as it stands, and "" for no date. `locale`: the user's own when not given.
 */
export function shownDate(stored: unknown, locale?: string): string {
  if (typeof stored !== "string") return stored === undefined || stored === null ? "" : String(stored);
  // A calendar day is the same day everywhere: formatted in UTC, where it begins.
  if (isIsoDate(stored)) return new Date(`${stored}T00:00:00.000Z`).toLocaleDateString(locale, { ...DAY, timeZone: "UTC" });
  const at = TIME_STAMP.test(stored) ? Date.parse(stored) : Number.NaN;
  return Number.isNaN(at) ? stored : new Date(at).toLocaleDateString(locale, DAY);
}
