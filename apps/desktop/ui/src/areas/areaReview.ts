// An area's monthly review cycle: days since the last review, the overdue banner, the cycle bar and the status line.

import { DAY_MS, addDaysIso, isIsoDate, todayIso } from "../vault/state/dates";

export const REVIEW_CYCLE_DAYS = 30;

const reviewedDate = (lastReviewed: unknown): string | null => (isIsoDate(lastReviewed) ? lastReviewed : null);

/** Whole days from `lastReviewed` at 00:00 UTC to now; UTC today when there is no review date. */
export function daysSinceReview(lastReviewed: unknown, now: number): number {
  const date = reviewedDate(lastReviewed) ?? todayIso(now);
  return Math.floor((now - Date.parse(`${date}T00:00:00.000Z`)) / DAY_MS);
}

/** The banner asks for a review once more than a cycle has passed. */
export function reviewOverdue(days: number): boolean {
  return days > REVIEW_CYCLE_DAYS;
}

/** How full the cycle bar is (percent, at most 100) and its colour. */
export function reviewCycle(days: number): { percent: number; color: string } {
  const percent = Math.min((days / REVIEW_CYCLE_DAYS) * 100, 100);
  const color = days >= 28 ? "var(--coral)" : days >= 20 ? "var(--amber)" : "var(--green)";
  return { percent, color };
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
  const due = new Date(`${addDaysIso(date, REVIEW_CYCLE_DAYS)}T00:00:00.000Z`);
  const shown = due.toLocaleDateString(locale, { timeZone: "UTC", month: "short", day: "numeric", year: "numeric" });
  return `Marked healthy at last review. Next review due ${shown}.`;
}
