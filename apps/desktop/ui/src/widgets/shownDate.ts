// Dates as a person reads them: in the user's locale. Notes keep a calendar day as YYYY-MM-DD and an instant as an
// ISO 8601 time stamp (the starter notes do); both are shown as a day in the user's own form ("Mar 13, 2025",
// "13 Mar 2025"), never as the stored text. Anything else (a date typed by hand in a note) is shown as written. This
// is the one rule every view writes its days by, whatever form the place asks for.

import { isIsoDate } from "../vault/state/dates";

/**
 * How a day is written: `day` with its year ("Mar 13, 2025"), `weekday` with the weekday and the month in full
 * ("Saturday, March 7"), `short weekday` short ("Sat, Mar 7").
 */
export type DayForm = "day" | "weekday" | "short weekday";

const FORMS: Readonly<Record<DayForm, Intl.DateTimeFormatOptions>> = {
  day: { year: "numeric", month: "short", day: "numeric" },
  weekday: { weekday: "long", month: "long", day: "numeric" },
  "short weekday": { weekday: "short", month: "short", day: "numeric" },
};

/** An ISO 8601 time stamp: a date, "T" and a time. */
const TIME_STAMP = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}/;

/**
 * The locale the web view reports for its user (from the system's language settings), when it reports one the
 * date rules know; otherwise none, and the engine's own default applies (a system set to the "C" locale reports
 * "C", which is no language tag).
 */
export function userLocale(): string | undefined {
  const reported = typeof navigator !== "undefined" ? navigator.language : "";
  if (!reported) return undefined;
  try {
    return Intl.DateTimeFormat.supportedLocalesOf(reported).length > 0 ? reported : undefined;
  } catch {
    return undefined;
  }
}

/**
 * The stored date as the user reads it: a YYYY-MM-DD day as that day, a time stamp (or a `Date`) as the local day
 * of that instant; other text as it stands, and "" for no date. `locale`: the user's own when not given.
 */
export function shownDate(stored: unknown, locale: string | undefined = userLocale(), form: DayForm = "day"): string {
  const options = FORMS[form];
  if (stored instanceof Date) return Number.isNaN(stored.getTime()) ? "" : stored.toLocaleDateString(locale, options);
  if (typeof stored !== "string") return stored === undefined || stored === null ? "" : String(stored);
  // A calendar day is the same day everywhere: formatted in UTC, where it begins.
  if (isIsoDate(stored)) return new Date(`${stored}T00:00:00.000Z`).toLocaleDateString(locale, { ...options, timeZone: "UTC" });
  const at = TIME_STAMP.test(stored) ? Date.parse(stored) : Number.NaN;
  return Number.isNaN(at) ? stored : new Date(at).toLocaleDateString(locale, options);
}
