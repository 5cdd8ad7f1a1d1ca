// The performance log: entries as the form makes them, the list's order, and the changes that act on every entry
// of one piece (entries that share a title and a date are one piece).

import type { FeedItem } from "../vault/formats/types";
import type { PerformanceEntry } from "../vault/state/contentTypes";
import { nowIso } from "../vault/state/dates";
import { clock } from "../clock/clock";

/** A number field's text as a whole number: the fraction dropped, 0 when it is empty, not a number or negative. */
export function wholeNumber(text: string): number {
  const n = Number.parseFloat(text);
  return Number.isFinite(n) && n > 0 ? Math.floor(n) : 0;
}

/** A count with the locale's digit grouping. */
export function formatCount(n: unknown): string {
  return (typeof n === "number" && Number.isFinite(n) ? n : 0).toLocaleString();
}

export interface LogForm {
  title: string;
  date: string;
  channel: string;
  reach: string;
  engagement: string;
  notes: string;
}

export const EMPTY_LOG_FORM: LogForm = { title: "", date: "", channel: "", reach: "", engagement: "", notes: "" };

/** The entry the form describes, or null while the title or the date is missing. */
export function newPerformanceEntry(form: LogForm): PerformanceEntry | null {
  const title = form.title.trim();
  if (!title || !form.date) return null;
  return {
    title,
    date: form.date,
    platform: form.channel.trim(),
    opens: wholeNumber(form.reach),
    clicks: wholeNumber(form.engagement),
    note: form.notes.trim(),
  };
}

/** Entries newest date first; entries of one date keep their stored order. */
export function newestFirst(entries: readonly PerformanceEntry[]): PerformanceEntry[] {
  return [...entries].sort((a, b) => (a.date > b.date ? -1 : a.date < b.date ? 1 : 0));
}

export interface PieceKey {
  title: string;
  date: string;
}

export const samePiece = (a: PieceKey, b: PieceKey) => a.title === b.title && a.date === b.date;

export interface Metrics {
  reach: string;
  engagement: string;
  note: string;
}

/** Every entry of the piece takes the edited numbers and note. */
export function withMetrics(entries: readonly PerformanceEntry[], piece: PieceKey, metrics: Metrics): PerformanceEntry[] {
  const opens = wholeNumber(metrics.reach);
  const clicks = wholeNumber(metrics.engagement);
  const note = metrics.note.trim();
  return entries.map((e) => (samePiece(e, piece) ? { ...e, opens, clicks, note } : e));
}

/** Every entry of the piece marked as flagged to the feed. */
export function withFlag(entries: readonly PerformanceEntry[], piece: PieceKey): PerformanceEntry[] {
  return entries.map((e) => (samePiece(e, piece) ? { ...e, flaggedAsInsight: true } : e));
}

/** The capture that carries a strong signal to the feed (numbers as plain digits). */
export function signalCapture(entry: PerformanceEntry, id: string, now = clock.now()): FeedItem {
  return {
    id,
    text: `Audience signal: ${entry.title} got ${entry.opens} opens, ${entry.clicks} clicks.`,
    reaction: entry.note || "",
    age: 0,
    flagged: false,
    created: nowIso(now),
  };
}
