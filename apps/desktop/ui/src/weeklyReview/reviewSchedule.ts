// Where the weekly review stands: the harvest range, how far behind the user is, the banner that says so, and the
// list of steps of a full or an abbreviated run.

import { DAY_MS, addDaysIso, getMondayOfCurrentWeek, todayIso, wholeDaysSince } from "../vault/state/dates";
import { DAILY_LOGS_DIR } from "../vault/state/stateFiles";

export const REVIEW_STEPS = ["Harvest", "Knowledge Review", "Pruning", "Project Review", "Next Week Setup"] as const;
export const ABBREVIATED_STEPS = ["Harvest", "Next Week Setup"] as const;
export type ReviewStep = (typeof REVIEW_STEPS)[number];

/** From this many weeks behind, an abbreviated run is offered. */
export const ABBREVIATED_FROM_WEEKS = 3;

export const reviewSteps = (abbreviated: boolean): readonly ReviewStep[] => (abbreviated ? ABBREVIATED_STEPS : REVIEW_STEPS);

/** A step index that shows a step of the list (switching between full and abbreviated keeps it in range). */
export const clampStep = (index: number, count: number) => Math.max(0, Math.min(index, count - 1));

const completionTime = (completedAt: string | undefined): number | null => {
  if (!completedAt) return null;
  const at = Date.parse(completedAt);
  return Number.isNaN(at) ? null : at;
};

/**
 * The days whose logs the harvest totals: from Monday of the current local week, or from the UTC day after the last
 * completion when that is later, through today (UTC dates, as the logs are named). At least one day.
 */
export function harvestRange(completedAt: string | undefined, now: number): { start: string; days: number } {
  let start = getMondayOfCurrentWeek(now);
  const done = completionTime(completedAt);
  if (done !== null) {
    const dayAfter = addDaysIso(todayIso(done), 1);
    if (dayAfter > start) start = dayAfter;
  }
  const span = Math.round((Date.parse(todayIso(now)) - Date.parse(start)) / DAY_MS);
  return { start, days: Math.max(1, span + 1) };
}

/** Whole days since the last completion; null when the review was never completed (or its time cannot be read). */
export function daysSinceReview(completedAt: string | undefined, now: number): number | null {
  return wholeDaysSince(completedAt, now);
}

/** Whole weeks beyond the first week since the last completion; 0 when never completed. */
export function weeksBehind(completedAt: string | undefined, now: number): number {
  const days = daysSinceReview(completedAt, now);
  return days === null ? 0 : Math.max(0, Math.floor((days - 7) / 7));
}

export interface ReviewBanner {
  tone: "amber" | "red";
  text: string;
  /** Whether the banner offers switching between the full and the abbreviated run. */
  offersAbbreviated: boolean;
}

export function reviewBanner(weeks: number): ReviewBanner | null {
  if (weeks < 1) return null;
  if (weeks >= ABBREVIATED_FROM_WEEKS) {
    return {
      tone: "red",
      text: `⚠ You've missed ${weeks} weeks. Missed daily logs are preserved in ${DAILY_LOGS_DIR}/. `,
      offersAbbreviated: true,
    };
  }
  return {
    tone: "amber",
    text: `⚠ You're ${weeks} week${weeks > 1 ? "s" : ""} behind. Consider scanning the previous week's data in the Harvest step. `,
    offersAbbreviated: false,
  };
}

const plural = (n: number, word: string) => `${n} ${word}${n === 1 ? "" : "s"}`;

/** What an abbreviated run leaves unpruned; null when nothing is stale. */
export function pruningSkippedText(counts: { sparks: number; rawNotes: number; seeds: number }): string | null {
  const total = counts.sparks + counts.rawNotes + counts.seeds;
  if (total === 0) return null;
  return (
    `Pruning step skipped — ${plural(total, "stale item")} (${plural(counts.sparks, "spark")}, ` +
    `${plural(counts.rawNotes, "raw note")}, ${plural(counts.seeds, "seed")}) need attention. Run Full review to address.`
  );
}

/** "Step i of n — …" under the progress bar. */
export const progressLine = (index: number, count: number, abbreviated: boolean) =>
  `Step ${index + 1} of ${count} — ${abbreviated ? "abbreviated mode" : "all steps required"}`;
