// An area's monthly review cycle: days since the last review, the overdue banner, the cycle bar and the status line.

import { healthColour } from "../theme/healthColours";
import type { Area } from "../vault/formats/types";
import { AREA_REVIEW_DAYS, daysSinceAreaReview } from "../vault/state/areaReview";
import { addDaysIso, todayIso } from "../vault/state/dates";
import { shownDate } from "../widgets/shownDate";

/** Whole days since the last review; an area without a readable review date counts from UTC today (0 days). */
export function daysSinceReview(area: Pick<Area, "lastReviewed">, now: number): number {
  return daysSinceAreaReview(area, now) ?? 0;
}

/** How full the cycle bar is (percent, at most 100) and its colour. */
export function reviewCycle(days: number): { percent: number; color: string } {
  const percent = Math.min((days / AREA_REVIEW_DAYS) * 100, 100);
  return { percent, color: healthColour(days >= 28 ? "red" : days >= 20 ? "amber" : "green") };
}

/** The UTC date of the last review, when it can be read. */
function reviewedDate(lastReviewed: unknown): string | null {
  const at = typeof lastReviewed === "string" && lastReviewed ? Date.parse(lastReviewed) : Number.NaN;
  return Number.isNaN(at) ? null : todayIso(at);
}

/**
 * The line under the cycle bar. The next review is due on the calendar date 30 days after the last one, shown as
 * that date (never a day early in zones west of UTC).
 */
export function healthStatusLine(status: unknown, lastReviewed: unknown, locale?: string): string {
  if (status === "red") return "Marked critical at last review — significant work needed here.";
  if (status === "amber") return "Marked for attention at last review — some standards need work.";
  const date = reviewedDate(lastReviewed);
  if (!date) return "No review recorded yet.";
  return `Marked healthy at last review. Next review due ${shownDate(addDaysIso(date, AREA_REVIEW_DAYS), locale)}.`;
}
