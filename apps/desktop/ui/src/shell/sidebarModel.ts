// The sidebar's derived facts, apart from drawing.

import type { Area, Insight } from "../vault/formats/types";

const DAY_MS = 86_400_000;
export const AREA_LIMIT = 7;
export const AREA_REVIEW_DAYS = 30;
export const RECENT_LIMIT = 5;

/** Whole days from a date or time stamp to now, or null when it cannot be read. */
export function wholeDaysSince(stamp: string | undefined | null, now: number): number | null {
  if (!stamp) return null;
  const at = Date.parse(stamp);
  return Number.isNaN(at) ? null : Math.floor((now - at) / DAY_MS);
}

/** The review is due on a local Saturday or Sunday when never completed or completed 7 or more days ago. */
export function weeklyReviewDue(completedAt: string | undefined, now: number): boolean {
  const day = new Date(now).getDay();
  if (day !== 0 && day !== 6) return false;
  const days = wholeDaysSince(completedAt, now);
  return days === null ? !completedAt : days >= 7;
}

/** An area whose last review is more than 30 whole days ago; none when the date is missing or unreadable. */
export function areaNeedsReview(area: Pick<Area, "lastReviewed">, now: number): boolean {
  const days = wholeDaysSince(area.lastReviewed, now);
  return days !== null && days > AREA_REVIEW_DAYS;
}

/**
 * The five insights with the greatest `updated` text (of equal ones, the first in the list), in that order. One pass
 * over the list, however long it is.
 */
export function recentInsights(insights: readonly Insight[]): Insight[] {
  const top: Insight[] = [];
  for (const insight of insights) {
    if (top.length === RECENT_LIMIT && !(insight.updated > top[RECENT_LIMIT - 1].updated)) continue;
    let at = top.length;
    while (at > 0 && insight.updated > top[at - 1].updated) at--;
    top.splice(at, 0, insight);
    if (top.length > RECENT_LIMIT) top.pop();
  }
  return top;
}

/** The colour token and label of a health or status dot; none for green. */
export function statusDot(value: string | undefined): { color: string; label: string } | null {
  if (value === "amber") return { color: "var(--amber)", label: "Warning" };
  if (value === "red") return { color: "var(--coral)", label: "Critical" };
  return null;
}
