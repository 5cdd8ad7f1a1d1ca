// The help under each item of the weekly content review, computed from the vault.

import type { Insight, Spark } from "../vault/formats/types";
import type { CalendarEntry, PerformanceEntry } from "../vault/state/contentTypes";
import { DAY_MS, todayIso } from "../vault/state/dates";
import { sparkAgeWeeks } from "../vault/state/staleItems";
import { clock } from "../clock/clock";
import { nextWeekEntries, weekSpan } from "./calendar";
import { sourceInsightOf } from "./promote";

/** Performance entries dated from the UTC date seven days ago through today. */
export function recentEntries(performance: readonly PerformanceEntry[], now = clock.now()): PerformanceEntry[] {
  const from = todayIso(now - 7 * DAY_MS);
  const today = todayIso(now);
  return performance.filter((p) => p.date >= from && p.date <= today);
}

const hasMetrics = (p: PerformanceEntry) =>
  (typeof p.opens === "number" && p.opens !== 0) ||
  (typeof p.clicks === "number" && p.clicks !== 0) ||
  (typeof p.note === "string" && p.note.trim() !== "");

export type LoggedHint = { kind: "none" } | { kind: "complete" } | { kind: "missing"; entries: PerformanceEntry[] };

export function loggedHint(recent: readonly PerformanceEntry[]): LoggedHint {
  if (recent.length === 0) return { kind: "none" };
  const missing = recent.filter((p) => !hasMetrics(p));
  return missing.length === 0 ? { kind: "complete" } : { kind: "missing", entries: missing };
}

/** The three recent entries with the most opens; ties keep the list's order. */
export function topPerformers(recent: readonly PerformanceEntry[]): PerformanceEntry[] {
  const opens = (p: PerformanceEntry) => (typeof p.opens === "number" ? p.opens : 0);
  return [...recent].sort((a, b) => opens(b) - opens(a)).slice(0, 3);
}

export type FlaggedHint = { kind: "none" } | { kind: "all-flagged" } | { kind: "unflagged"; entries: PerformanceEntry[] };

export function flaggedHint(recent: readonly PerformanceEntry[]): FlaggedHint {
  if (recent.length === 0) return { kind: "none" };
  const unflagged = topPerformers(recent).filter((p) => p.flaggedAsInsight !== true);
  return unflagged.length === 0 ? { kind: "all-flagged" } : { kind: "unflagged", entries: unflagged };
}

/** The calendar entries dated after today through six days ahead, in date order. */
export function calendarAhead(calendar: readonly CalendarEntry[], now = clock.now()): CalendarEntry[] {
  return nextWeekEntries(calendar, weekSpan(now));
}

const linkCount = (insight: Insight | undefined) => (Array.isArray(insight?.links) ? insight.links.length : 0);

export interface SparkRow<T> {
  item: T;
  /** Weeks of age (prune) or links of the insight (promote, spark). */
  figure: number;
}

export interface SparkHints {
  toPrune: SparkRow<Spark>[];
  toPromote: SparkRow<Spark>[];
  toSpark: SparkRow<Insight>[];
}

/**
 * To prune: sparks four weeks old or more. To promote: sparks whose source insight exists and has three links or
 * more. To spark: linked insights that no spark names as its source.
 */
export function sparkHints(sparks: readonly Spark[], insights: readonly Insight[], now = clock.now()): SparkHints {
  const sourced = new Set(sparks.map((s) => s.sourceInsight).filter((id): id is string => typeof id === "string"));
  const toPrune = sparks
    .map((spark) => ({ item: spark, figure: sparkAgeWeeks(spark, now) }))
    .filter((row) => row.figure >= 4);
  const toPromote = sparks
    .map((spark) => ({ item: spark, source: sourceInsightOf(spark, insights) }))
    .filter((row) => row.source !== undefined && linkCount(row.source) >= 3)
    .map((row) => ({ item: row.item, figure: linkCount(row.source) }));
  const toSpark = insights
    .filter((insight) => insight.status === "linked" && !sourced.has(insight.id))
    .map((insight) => ({ item: insight, figure: linkCount(insight) }));
  return { toPrune, toPromote, toSpark };
}

/** The non-zero counts after the pruning question, e.g. "2 to prune · 1 to spark"; empty when all are zero. */
export function sparkHintCounts(hints: SparkHints): string {
  return [
    [hints.toPrune.length, "to prune"],
    [hints.toPromote.length, "to promote"],
    [hints.toSpark.length, "to spark"],
  ]
    .filter(([n]) => n !== 0)
    .map(([n, what]) => `${n} ${what}`)
    .join(" · ");
}

/** How many rows a hint group shows before "Show n more". */
export const HINT_ROWS_SHOWN = 3;
