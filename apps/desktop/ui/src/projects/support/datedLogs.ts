// A project's two dated logs (research notes, ideas and inputs): one entry per local date, newest first.

import { asText } from "../../vault/formats/fields";
import type { LogEntry } from "../../vault/formats/types";
import { shownDate } from "../../widgets/shownDate";

/** How many older entries show before the "Show … older entries" button. */
export const OLDER_SHOWN = 5;

/** The entries of a hand-edited log that have a date. */
export function logEntriesOf(value: unknown): LogEntry[] {
  return (Array.isArray(value) ? value : []).filter(
    (e): e is LogEntry => !!e && typeof e === "object" && typeof (e as LogEntry).date === "string",
  );
}

/**
 * The log with `text` saved for `date`: a new entry when there is none (the log sorted newest first again), else
 * that entry's body replaced, also by a blank text. Null when there is nothing to save (no entry and a blank text).
 */
export function withLogText(log: readonly LogEntry[], date: string, text: string): LogEntry[] | null {
  const existing = log.some((e) => e.date === date);
  if (!existing) {
    if (text.trim() === "") return null;
    return [...log, { date, body: text }].sort((a, b) => (a.date < b.date ? 1 : a.date > b.date ? -1 : 0));
  }
  return log.map((e) => (e.date === date ? { ...e, body: text } : e));
}

/** The body stored for a date, or "". */
export function bodyFor(log: readonly LogEntry[], date: string): string {
  return asText(log.find((e) => e.date === date)?.body);
}

/** The entries dated before today, newest first; an entry dated later than today belongs to neither list. */
export function olderEntries(log: readonly LogEntry[], today: string): LogEntry[] {
  return log.filter((e) => e.date < today).sort((a, b) => (a.date < b.date ? 1 : a.date > b.date ? -1 : 0));
}

/** The label of the button that shows or hides the older entries beyond the first five. */
export function olderButtonLabel(hidden: number, showing: boolean): string {
  return showing ? "Hide older entries" : `Show ${hidden} older entr${hidden === 1 ? "y" : "ies"}`;
}

/** A log date as a short weekday, month and day in the user's locale ("Mon, Jan 6"); a text that is no date as written. */
export function logDateLabel(date: string, locale?: string): string {
  return shownDate(date, locale, "short weekday");
}
